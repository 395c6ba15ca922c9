#include <quillora/platform/common/NormalUtils.h>
#include <quillora/platform/common/PZBuffer.h>
#include <quillora/platform/common/PZUUID.h>
#include <quillora/platform/engine/storage/ContainerContent.h>
#include <quillora/platform/engine/storage/Morton.h>
#include <quillora/platform/engine/storage/ScanBuilder.h>
#include <quillora/platform/spatial/PZSpatialReference.h>
#include <quillora/platform/utility/File.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/platform/utility/Workers.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <unordered_map>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

/// A cube with more points than this is split.
constexpr size_t SplitThreshold = 65'000;
constexpr size_t MaxIdLength = 255;

using Millimetres = PZVector3T<int64_t>;

void require(bool condition, const char* complaint) {
  if (!condition) throw std::invalid_argument(complaint);
}

int64_t toMillimetres(double metres) {
  // The range is checked before the half for rounding is added, so that it is the same on both sides of 0.
  const double millimetres = metres * 1000;
  require(std::abs(millimetres) <= MaxCoordinate, "a coordinate is not finite or out of range");
  const double shifted = millimetres + 0.5;
  const auto truncated = static_cast<int64_t>(shifted);
  return truncated - (static_cast<double>(truncated) > shifted);
}

/// Where a point lies: the largest cube that a container may have, and the Morton code within it.
struct GridPosition {
  GridPosition(const PZVector3d& position, int edgeLog2) {
    const Millimetres p(toMillimetres(position.x), toMillimetres(position.y), toMillimetres(position.z));
    const int64_t mask = -(int64_t{1} << edgeLog2);
    cube = {p.x & mask, p.y & mask, p.z & mask};
    code = Morton::encode(PZVector3T<uint32_t>(p - cube));
  }

  Millimetres cube;
  uint64_t code;
};

struct CubeHash {
  size_t operator()(const Millimetres& p) const { return (size_t(p.x) * 1'000'003 + p.y) * 998'244'353 + p.z; }
};

/// The points of one such cube, in no order: those from `first` to `end` of all points.
struct Bucket {
  Millimetres origin;
  uint32_t first = 0;
  uint32_t end = 0;
};

/// What one worker found in its share of the points: the cubes in the order in which it met them, and how many of its
/// points each holds, which later become where its next point goes.
struct Share {
  uint32_t first = 0;
  uint32_t end = 0;
  std::vector<Millimetres> origins;
  std::vector<uint32_t> counts;
  std::vector<uint32_t> buckets;
};

/// Puts the points into buckets by cube, each bucket's points in the order in which they are given. Each worker sorts
/// its share, and the shares are placed one after the other within each bucket.
std::vector<Bucket> sortIntoBuckets(std::span<const PZVector3d> positions, int edgeLog2, unsigned workers,
                                    PZBuffer<KeyedPoint>& points) {
  const auto count = static_cast<uint32_t>(positions.size());
  std::vector<Share> shares(workers);
  for (unsigned worker = 0; worker < workers; ++worker) {
    shares[worker].first = static_cast<uint32_t>(uint64_t{count} * worker / workers);
    shares[worker].end = static_cast<uint32_t>(uint64_t{count} * (worker + 1) / workers);
  }
  PZBuffer<uint32_t> cubeOf;
  cubeOf.ResizeForOverwrite(count);
  runOnWorkers(workers, [&](unsigned worker) {
    Share& share = shares[worker];
    std::unordered_map<Millimetres, uint32_t, CubeHash> indices;
    for (uint32_t i = share.first, current = 0; i < share.end; ++i) {
      const Millimetres cube = GridPosition(positions[i], edgeLog2).cube;
      if (share.origins.empty() || share.origins[current] != cube) {
        current = indices.try_emplace(cube, share.origins.size()).first->second;
        if (current == share.origins.size()) {
          share.origins.push_back(cube);
          share.counts.push_back(0);
        }
        require(share.origins.size() <= MaxContainerCount, "the points are spread too thinly");
      }
      ++share.counts[current];
      cubeOf.GetData()[i] = current;
    }
  });

  std::vector<Bucket> buckets;
  std::unordered_map<Millimetres, uint32_t, CubeHash> indices;
  for (Share& share : shares) {
    for (size_t cube = 0; cube < share.origins.size(); ++cube) {
      const uint32_t bucket = indices.try_emplace(share.origins[cube], buckets.size()).first->second;
      if (bucket == buckets.size()) buckets.push_back({share.origins[cube]});
      require(buckets.size() <= MaxContainerCount, "the points are spread too thinly");
      buckets[bucket].end += share.counts[cube];
      share.buckets.push_back(bucket);
    }
  }
  uint32_t placed = 0;
  for (Bucket& bucket : buckets) {
    bucket.first = placed;
    placed += std::exchange(bucket.end, placed);
  }
  for (Share& share : shares) {
    for (size_t cube = 0; cube < share.origins.size(); ++cube) {
      Bucket& bucket = buckets[share.buckets[cube]];
      share.counts[cube] = std::exchange(bucket.end, bucket.end + share.counts[cube]);
    }
  }

  points.ResizeForOverwrite(count);
  runOnWorkers(workers, [&](unsigned worker) {
    Share& share = shares[worker];
    for (uint32_t i = share.first; i < share.end; ++i) {
      points.GetData()[share.counts[cubeOf.GetData()[i]]++] = {GridPosition(positions[i], edgeLog2).code, i};
    }
  });
  std::ranges::sort(buckets, {}, [](const Bucket& b) { return std::tuple(b.origin.z, b.origin.y, b.origin.x); });
  return buckets;
}

constexpr int DigitBits = 9;
constexpr size_t Digits = 1 << DigitBits;

/// A stable radix sort over the lowest `bits` bits of the codes, where there are enough points to pay for its tables.
void sortByCode(std::span<KeyedPoint> points, int bits, PZBuffer<KeyedPoint>& scratch) {
  if (points.size() < Digits) {
    std::ranges::stable_sort(points, {}, &KeyedPoint::mortonCode);
    return;
  }

  scratch.Reset();
  scratch.ResizeForOverwrite(static_cast<uint32_t>(points.size()));
  std::span<KeyedPoint> from = points, to = scratch;
  for (int shift = 0; shift < bits; shift += DigitBits, std::swap(from, to)) {
    std::array<uint32_t, Digits> next{};
    for (const KeyedPoint& point : from) ++next[(point.mortonCode >> shift) % Digits];
    std::exclusive_scan(next.begin(), next.end(), next.begin(), 0u);
    for (const KeyedPoint& point : from) to[next[(point.mortonCode >> shift) % Digits]++] = point;
  }
  if (from.data() != points.data()) std::ranges::copy(from, points.begin());
}

/// Points whose codes are to be sorted over their lowest `bits` bits.
struct SortTask {
  std::span<KeyedPoint> points;
  int bits;
};

/// Sorts each bucket by code, stably, on all workers. A bucket too large for one worker is first parted by the top
/// digit of its codes, so that its parts can be sorted apart and the result is the same.
void sortBuckets(PZBuffer<KeyedPoint>& all, const std::vector<Bucket>& buckets, int bits, unsigned workers) {
  const size_t largeBucket = std::max<size_t>(Digits * Digits, all.GetSize() / (2 * size_t{workers}));
  std::vector<SortTask> tasks;
  PZBuffer<KeyedPoint> parted;
  for (const Bucket& bucket : buckets) {
    const std::span points(all.begin() + bucket.first, all.begin() + bucket.end);
    if (points.size() <= largeBucket || bits <= DigitBits) {
      tasks.push_back({points, bits});
      continue;
    }
    const int shift = bits - DigitBits;
    std::array<uint32_t, Digits + 1> ends{};
    for (const KeyedPoint& point : points) ++ends[(point.mortonCode >> shift) % Digits + 1];
    std::inclusive_scan(ends.begin(), ends.end(), ends.begin());
    parted.Reset();
    parted.ResizeForOverwrite(static_cast<uint32_t>(points.size()));
    std::array<uint32_t, Digits + 1> next = ends;
    for (const KeyedPoint& point : points) parted.GetData()[next[(point.mortonCode >> shift) % Digits]++] = point;
    std::ranges::copy(std::span(parted.begin(), parted.end()), points.begin());
    for (size_t digit = 0; digit < Digits; ++digit) {
      if (ends[digit] < ends[digit + 1])
        tasks.push_back({points.subspan(ends[digit], ends[digit + 1] - ends[digit]), shift});
    }
  }
  parted = {};

  // The largest first, so that no worker is left with a long one at the end.
  std::ranges::sort(tasks, std::greater(), [](const SortTask& task) { return task.points.size(); });
  std::atomic<size_t> next = 0;
  runOnWorkers(workers, [&](unsigned) {
    PZBuffer<KeyedPoint> scratch;
    for (size_t task = next++; task < tasks.size(); task = next++)
      sortByCode(tasks[task].points, tasks[task].bits, scratch);
  });
}

/// The points of one container: a cube and the points in it, in Morton order.
struct Piece {
  Millimetres origin;
  int edgeLog2;
  std::span<const KeyedPoint> points;
};

/// Cuts a sorted cube into its containers, splitting it while it holds too many points, in the order of the file.
void cutIntoPieces(const Millimetres& origin, int edgeLog2, std::span<const KeyedPoint> points,
                   std::vector<Piece>& pieces) {
  if (points.size() > SplitThreshold && edgeLog2 > 0) {
    const int octantEdgeLog2 = edgeLog2 - 1;
    const auto octantOf = [octantEdgeLog2](const KeyedPoint& point) {
      return point.mortonCode >> 3 * octantEdgeLog2 & 7;
    };
    for (uint64_t octant = 0; octant < 8; ++octant) {
      const Millimetres offset = Millimetres(Morton::decode(octant)) * (int64_t{1} << octantEdgeLog2);
      const auto end = std::ranges::upper_bound(points, octant, {}, octantOf);
      cutIntoPieces(origin + offset, octantEdgeLog2, {std::ranges::lower_bound(points, octant, {}, octantOf), end},
                    pieces);
    }
    return;
  }

  // Only millions of copies of one point need a second container on the same cube.
  for (size_t first = 0; first < points.size(); first += MaxContainerPoints) {
    require(pieces.size() < MaxContainerCount, "the points are spread too thinly");
    pieces.push_back(
        {origin, edgeLog2, points.subspan(first, std::min<size_t>(points.size() - first, MaxContainerPoints))});
  }
}

template <size_t Size>
void storeText(const std::wstring& text, std::array<char, Size>& field) {
  const std::string utf8 = PZStringUtils::wstring2String(text);
  require(utf8.size() < Size, "a text is too long");
  utf8.copy(field.data(), Size);
}

std::unique_ptr<OctreeFileHeader> headerFor(const ScanBuilder& scan) {
  auto header = std::make_unique<OctreeFileHeader>();
  ScanDescription& description = header->description;
  const std::pair<size_t, uint32_t> attributes[] = {
      {scan.colors.size(), ScanFlag::Color},        {scan.intensities.size(), ScanFlag::Intensity},
      {scan.normals.size(), ScanFlag::Normals},     {scan.classifications.size(), ScanFlag::Classification},
      {scan.segmentIds.size(), ScanFlag::Segments}, {scan.timeStamps.size(), ScanFlag::TimeStamps}};
  for (const auto& [count, flag] : attributes) {
    require(count == 0 || count == scan.positions.size(), "an attribute does not have one entry for each position");
    if (count > 0) description.flags |= flag;
  }
  if (scan.isLidar) description.flags |= ScanFlag::Lidar;

  require(scan.isLidar || scan.classifications.empty(), "only a lidar scan can hold classifications");
  require(PZTransform::fromPlacement(scan.translation, scan.rotation, scan.scale).isInvertible(),
          "the placement cannot be inverted");
  require(scan.positions.size() <= UINT32_MAX, "there are too many points");
  require(scan.id.size() <= MaxIdLength, "the id is too long");
  require(scan.preview.size() <= UINT32_MAX, "the preview is too large");
  require(scan.coordinateSystem.empty() || PZSpatialReference::isKnown(scan.coordinateSystem),
          "PROJ does not know the coordinate system");

  description.translation = scan.translation;
  description.rotation = scan.rotation;
  description.scale = scan.scale;
  storeText(scan.id.empty() ? PZUUID::CreateLegacyString(PZUUID()) : scan.id, header->id);
  storeText(scan.coordinateSystem, header->coordinateSystem);
  return header;
}

template <class Value>
void gather(std::span<const Value> values, const std::vector<KeyedPoint>& points, std::vector<Value>& target) {
  target.clear();
  if (values.empty()) return;
  for (const KeyedPoint& point : points) target.push_back(values[point.source]);
}

using SegmentBoxes = std::map<uint16_t, PZBox>;

/// One container made ready to be written: all but its offset.
struct MadeContainer {
  explicit MadeContainer(bool isLidar) : content{PointArray(isLidar)} {}

  ContainerEntry entry;
  ContainerContent content;
  SegmentBoxes segmentBoxes;
  bool isMade = false;
};

template <class Record>
void encode(const ScanBuilder& scan, const std::vector<KeyedPoint>& points, const ContainerEntry& entry,
            std::span<Record> records, SegmentBoxes& segmentBoxes) {
  const uint64_t withinCube = (uint64_t{1} << 3 * entry.edgeLog2) - 1;
  for (size_t i = 0; i < points.size(); ++i) {
    const auto valueIn = [source = points[i].source]<class Value>(std::span<const Value> values) {
      return values.empty() ? Value() : values[source];
    };
    const auto [x, y, z] = Morton::decode(points[i].mortonCode & withinCube);
    Record record;
    record.setWorldCoord(x, y, z);
    record.setRGBA(packRGBA(valueIn(scan.colors), valueIn(scan.intensities)));
    if (!scan.normals.empty()) record.setNormalIndex(NormalUtils::indexForNormal(valueIn(scan.normals)));
    if constexpr (std::is_same_v<Record, VoxelLidarPoint>) record.setLidarClassification(valueIn(scan.classifications));
    if (!scan.segmentIds.empty() && valueIn(scan.segmentIds) != NoSegment) {
      segmentBoxes[valueIn(scan.segmentIds)].updateBounds(positionOf(record, entry.corner()));
    }
    records[i] = record;
  }
}

void make(const ScanBuilder& scan, const Piece& piece, LevelArranger& arranger, MadeContainer& made) {
  made.entry = {};
  made.entry.origin = piece.origin;
  made.entry.edgeLog2 = piece.edgeLog2;
  const std::vector<KeyedPoint>& points = arranger.arrange(piece.points, made.entry);

  ContainerContent& content = made.content;
  content.points.resize(made.entry.pointCount());
  made.segmentBoxes.clear();
  content.points.visit([&](auto records) { encode(scan, points, made.entry, records, made.segmentBoxes); });
  gather(scan.segmentIds, points, content.segmentIds);
  gather(scan.timeStamps, points, content.timeStamps);
  content.describeIn(made.entry);
}

/// Writes the containers one after another, then the tables, then the header. The workers sort the points and make
/// the containers; one of them writes each container as soon as those before it are written.
class ScanWriter {
 public:
  ScanWriter(const ScanBuilder& scan, const std::wstring& path) : scan_(scan), header_(headerFor(scan)), file_(path) {}

  void run() {
    // A destination that is refused is refused before the work.
    if (!file_.failure().empty()) fail();
    const int edgeLog2 = header_->description.maxEdgeLog2();
    // A worker's share pays for its thread only where it holds a few thousand points.
    const unsigned workers = std::clamp<size_t>(scan_.positions.size() / 4096, 1, usableCores());
    PZBuffer<KeyedPoint> all;
    const std::vector<Bucket> buckets = sortIntoBuckets(scan_.positions, edgeLog2, workers, all);
    sortBuckets(all, buckets, 3 * edgeLog2, workers);
    std::vector<Piece> pieces;
    for (const Bucket& bucket : buckets) {
      cutIntoPieces(bucket.origin, edgeLog2, {all.begin() + bucket.first, all.begin() + bucket.end}, pieces);
    }
    writeContainers(pieces, workers);
    writeTables();
    header_->seal();
    file_.write(0, header_.get(), sizeof *header_);
    if (!file_.publish()) fail();
  }

 private:
  /// A worker makes the next container while it is at most a window ahead of the next to write. A worker that finds
  /// the next to write made writes it. A failure anywhere stops them all.
  void writeContainers(const std::vector<Piece>& pieces, unsigned workers) {
    std::deque<MadeContainer> window;
    for (unsigned slot = 0; slot < 2 * workers; ++slot) window.emplace_back(scan_.isLidar);
    std::mutex lock;
    std::condition_variable changed;
    size_t nextToMake = 0, nextToWrite = 0;
    bool isWriting = false, stopped = false;
    runOnWorkers(workers, [&](unsigned) {
      LevelArranger arranger;
      std::unique_lock guard(lock);
      try {
        while (!stopped && nextToWrite < pieces.size()) {
          MadeContainer& next = window[nextToWrite % window.size()];
          if (!isWriting && next.isMade) {
            isWriting = true;
            guard.unlock();
            write(next);
            guard.lock();
            next.isMade = false;
            isWriting = false;
            ++nextToWrite;
          } else if (nextToMake < pieces.size() && nextToMake < nextToWrite + window.size()) {
            const size_t index = nextToMake++;
            guard.unlock();
            make(scan_, pieces[index], arranger, window[index % window.size()]);
            guard.lock();
            window[index % window.size()].isMade = true;
          } else {
            changed.wait(guard);
            continue;
          }
          changed.notify_all();
        }
      } catch (...) {
        if (!guard.owns_lock()) guard.lock();
        stopped = true;
        changed.notify_all();
        throw;
      }
    });
  }

  void write(MadeContainer& made) {
    made.entry.offset = end_;
    made.content.write([this](std::span<const std::byte> bytes) { append(bytes); });
    directory_.push_back(made.entry);
    header_->description.bounds.updateBounds(made.entry.tightBox());
    header_->state.pointCount += made.entry.pointCount();
    for (const auto& [id, box] : made.segmentBoxes) segmentBoxes_[id].updateBounds(box);
  }

  void writeTables() {
    std::vector<SegmentEntry> segments;
    for (const auto& [id, box] : segmentBoxes_) segments.push_back({.id = id, .box = box});

    ScanDescription& description = header_->description;
    description.containerCount = static_cast<uint32_t>(directory_.size());
    description.directoryOffset = append(std::as_bytes(std::span(directory_)));
    description.identity = header_->state.directoryChecksum = checksumOf(directory_);
    description.segmentCount = static_cast<uint32_t>(segments.size());
    description.segmentsOffset = append(std::as_bytes(std::span(segments)));
    description.segmentsChecksum = checksumOf(segments);
    description.previewSize = static_cast<uint32_t>(scan_.preview.size());
    description.previewOffset = append(std::as_bytes(scan_.preview));
    description.previewChecksum = checksumOf(std::as_bytes(scan_.preview));
  }

  /// Returns where the bytes went.
  uint64_t append(std::span<const std::byte> bytes) {
    file_.write(end_, bytes.data(), bytes.size());
    return std::exchange(end_, end_ + bytes.size());
  }

  [[noreturn]] void fail() const { throw std::runtime_error(file_.failure()); }

  const ScanBuilder& scan_;
  std::unique_ptr<OctreeFileHeader> header_;
  FileReplacer file_;
  uint64_t end_ = sizeof(OctreeFileHeader);
  std::vector<ContainerEntry> directory_;
  SegmentBoxes segmentBoxes_;
};

}  // namespace

bool ScanBuilder::getMetresPerUnit(const wchar_t* coordinateSystem, PZVector3d& metresPerUnit) {
  return guarded("ScanBuilder::getMetresPerUnit", false, [&] {
    const std::optional<PZVector3d> units =
        coordinateSystem ? PZSpatialReference::getMetresPerUnit(coordinateSystem) : std::nullopt;
    if (units) metresPerUnit = *units;
    return units.has_value();
  });
}

PZCode ScanBuilder::write(const wchar_t* path) const {
  const std::string operation =
      path ? "writing the scan " + PZStringUtils::wstring2String(path) : std::string("writing a scan");
  return guarded(operation, PZCode::Failed, [&] {
    require(path, "there is no path");
    ScanWriter(*this, path).run();
    return PZCode::Ok;
  });
}

}  // namespace Kestrava::Quillora::SDK::Engine
