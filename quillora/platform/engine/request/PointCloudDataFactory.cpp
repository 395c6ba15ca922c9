#include <quillora/platform/engine/request/PointCloudDataFactory.h>

#include <map>

namespace Kestrava::Quillora::SDK::Engine::PointCloudDataFactory {
namespace {

/// Output sized by an upper bound costs only address space for what stays unused. Past this many points in doubt that
/// could still be more than the machine grants, and the request counts first.
constexpr uint64_t MaxPointsInDoubt = uint64_t{1} << 25;

/// What one container gives to a request: the first `count` points that pass, of the levels up to `level`. A request
/// over a site has one for each container, so it is kept small.
struct Share {
  const PointSieve* sieve;
  PointSieve::Candidate candidate;
  uint32_t count;
  int level = MaxLevelCount;
};

/// Of a share, known once the request has counted: the points that pass by level, and the edge of level 0's cell.
struct Passing {
  LevelEnds ends{};
  double edge = 0;

  /// Levels of all containers with the same cell edge make up one rank. Every container's first point ranks highest.
  double rankOf(int ofLevel) const { return ofLevel == 0 ? INFINITY : std::ldexp(edge, -ofLevel); }
  uint32_t in(int ofLevel) const { return ends[ofLevel] - (ofLevel > 0 ? ends[ofLevel - 1] : 0); }
};

class Request {
 public:
  Request(const PointCriteria& criteria, double precision, uint32_t attributes = 0)
      : sieves_(makeSieves(criteria, attributes)), precision_(precision) {
    for (const PointSieve& sieve : sieves_) {
      for (const auto& candidate : sieve.getCandidates()) {
        shares_.push_back({&sieve, candidate, sieve.upperBound(candidate, precision)});
        if (!sieve.keepsWhole(candidate)) pointsInDoubt_ += shares_.back().count;
      }
    }
  }

  /// An upper bound until `count` has run.
  uint64_t total() const {
    uint64_t sum = 0;
    for (const Share& share : shares_) sum += share.count;
    return sum;
  }

  uint64_t pointsInDoubt() const { return pointsInDoubt_; }

  void count() {
    passing_.resize(shares_.size());
    forEachShare([&](Share& share, const ScanReader& reader, const ContainerEntry& entry, int level) {
      Passing& passing = passing_[&share - shares_.data()];
      if (share.sieve->keepsWhole(share.candidate)) {
        for (int i = 0; i < MaxLevelCount; ++i) passing.ends[i] = entry.pointCount(std::min(i, level));
      } else {
        share.sieve->read(reader, entry, share.candidate, level, 0, scratch_);
        passing.ends = scratch_.getLevelEnds();
      }
      share.count = passing.ends.back();
      passing.edge = share.sieve->cellEdge(entry, 0);
    });
  }

  /// Keeps exactly `wanted` of the counted points: whole ranks from coarse to fine, and of the rank that does not fit
  /// the same fraction in every container.
  void thinTo(uint64_t wanted) {
    if (wanted >= total()) return;
    std::map<double, uint64_t, std::greater<>> ranks;
    for (const Passing& passing : passing_) {
      for (int level = 0; level < MaxLevelCount; ++level) ranks[passing.rankOf(level)] += passing.in(level);
    }
    auto partial = ranks.begin();
    for (; partial->second <= wanted; ++partial) wanted -= partial->second;
    const auto [rank, inRank] = *partial;

    uint64_t owed = 0;
    for (size_t i = 0; i < shares_.size(); ++i) {
      Share& share = shares_[i];
      const Passing& passing = passing_[i];
      share.count = 0;
      for (int level = 0; level < MaxLevelCount && passing.rankOf(level) >= rank; ++level) {
        uint64_t taken = passing.in(level);
        if (passing.rankOf(level) == rank) {
          owed += taken * wanted;
          taken = owed / inRank;
          owed %= inRank;
        }
        share.count += taken;
        if (taken > 0) share.level = level;
      }
    }
  }

  void deliver(GenericPointCloudData& data, uint32_t attributes) {
    forEachShare([&](const Share& share, const ScanReader& reader, const ContainerEntry& entry, int level) {
      share.sieve->read(reader, entry, share.candidate, level, attributes, scratch_);
      data.append(scratch_, 0, share.count, share.sieve->getScan());
    });
  }

 private:
  /// Visits the shares that have points, with one file open at a time.
  template <class Visit>
  void forEachShare(Visit visit) {
    std::optional<ScanReader> reader;
    const PointSieve* open = nullptr;
    for (Share& share : shares_) {
      if (share.count == 0) continue;
      if (std::exchange(open, share.sieve) != share.sieve) reader.emplace(share.sieve->makeReader());
      const ContainerEntry& entry = reader->getEntry(share.candidate.container);
      visit(share, *reader, entry, std::min(share.level, share.sieve->levelFor(entry, precision_)));
    }
  }

  const std::vector<PointSieve> sieves_;
  const double precision_;
  std::vector<Share> shares_;
  /// One for each share, once counted.
  std::vector<Passing> passing_;
  uint64_t pointsInDoubt_ = 0;
  ContainerScratch scratch_;
};

uint64_t percentOf(uint64_t total, double percentage) {
  if (percentage >= 100) return total;
  return percentage > 0 ? std::llround(static_cast<double>(total) * percentage / 100) : 0;
}

}  // namespace

std::unique_ptr<GenericPointCloudData> generatePointCloudData(const PointCriteria& criteria,
                                                              const PointDensity& density, uint32_t attributes) {
  Request request(criteria, density.precision, attributes);
  const auto wanted = [&] { return std::min(percentOf(request.total(), density.percentage), density.maxCount); };
  if (!(density.percentage >= 100) || request.total() > density.maxCount ||
      request.pointsInDoubt() > MaxPointsInDoubt) {
    request.count();
  }

  auto data = std::make_unique<GenericPointCloudData>();
  data->prepare(wanted(), attributes, criteria.scans);
  request.thinTo(wanted());
  request.deliver(*data, attributes);
  data->finish();
  return data;
}

uint64_t getPointDataCount(const PointCriteria& criteria, double precision) {
  Request request(criteria, precision);
  request.count();
  return request.total();
}

uint64_t getApproximatePointDataCount(const PointCriteria& criteria, double precision) {
  return Request(criteria, precision).total();
}

}  // namespace Kestrava::Quillora::SDK::Engine::PointCloudDataFactory
