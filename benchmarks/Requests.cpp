#include <quillora/platform/engine/storage/Morton.h>
#include <quillora/platform/engine/storage/PositionDecoder.h>
#include <quillora/platform/engine/storage/ScanFile.h>
#include <quillora/platform/utility/Filesystem.h>

#include "benchmarks/Hall.h"
#include "tests/site/Hall.h"

#include <sched.h>

namespace Kestrava::Bench {
namespace {

/// Unset arrays on huge pages, as the library allocates its own.
struct Arrays {
  explicit Arrays(unsigned capacity) {
    positions.ResizeForOverwrite(capacity);
    colors.ResizeForOverwrite(capacity);
    intensities.ResizeForOverwrite(capacity);
  }
  PZBuffer<PZVector3d> positions;
  PZBuffer<PZVector4b> colors;
  PZBuffer<uint8_t> intensities;
};

/// The baselines: the file's records with no checksum, no filter object and no bookkeeping. A built file holds its
/// containers side by side in the order of its directory.
class PlainReader {
 public:
  /// Reads and decodes every record, starting over in `out` whenever that is full.
  void decodeAll(Arrays& out) const {
    std::vector<VoxelTerrestialPoint> records(LargestContainer);
    size_t at = 0;
    for (const ContainerSummary& entry : directory_->containers) {
      const size_t count = entry.pointCount();
      require(count <= records.size(), "no container of the hall outgrows the plain reader's scratch");
      if (at + count > out.positions.GetSize()) at = 0;
      file_.read(entry.offset, records.data(), count * sizeof records[0]);

      const PositionDecoder decode(placement_, entry.corner());
      const VoxelTerrestialPoint* __restrict in = records.data();
      PZVector3d* __restrict positions = out.positions.GetData() + at;
      PZVector4b* __restrict colors = out.colors.GetData() + at;
      uint8_t* __restrict intensities = out.intensities.GetData() + at;
      for (size_t i = 0; i < count; ++i) positions[i] = decode(in[i]);
      for (size_t i = 0; i < count; ++i) colors[i] = colorOf(in[i].getRGBA());
      for (size_t i = 0; i < count; ++i) intensities[i] = intensityOf(in[i].getRGBA());
      at += count;
      keep(&out);
    }
  }

  std::vector<VoxelTerrestialPoint> readAll() const {
    std::vector<VoxelTerrestialPoint> records(HallPoints);
    file_.read(directory_->containers[0].offset, records.data(), HallPoints * sizeof records[0]);
    return records;
  }

  size_t crop(const VoxelTerrestialPoint* record, const PZBox box, Arrays& out) const {
    size_t kept = 0;
    for (const ContainerSummary& entry : directory_->containers) {
      const PositionDecoder decode(placement_, entry.corner());
      for (const auto* end = record + entry.pointCount(); record != end; ++record) {
        const PZVector3d position = decode(*record);
        if (!box.contains(position)) continue;
        out.positions.GetData()[kept] = position;
        out.colors.GetData()[kept] = colorOf(record->getRGBA());
        out.intensities.GetData()[kept++] = intensityOf(record->getRGBA());
      }
    }
    return kept;
  }

 private:
  /// Above the 65,000 points at which the builder splits a container.
  static constexpr size_t LargestContainer = 1 << 17;

  FileReader file_{hallFile()};
  std::shared_ptr<const ScanDirectory> directory_ = ScanFile(hallFile()).getDirectory();
  PZTransform placement_ = openHall()->getScan(0).GetTransform();
};

/// Returns the number of points.
unsigned request(IPZData& data, double precision, APZSpatialFilter* filter = nullptr) {
  IPZPointDataBuffer* points = nullptr;
  require(data.getPointDataByPrecision(nullptr, 0, points, precision, filter, nullptr,
                                       PZAttribute::Color | PZAttribute::Intensity, 0, true),
          "a request succeeds");
  const unsigned count = points->GetPointCount();
  points->Release();
  return count;
}

const Goal traverseGoal("traverse", AtMost, 1.3, [] {
  const auto data = openHall();
  const PlainReader plain;
  Arrays reused(1'000'000);
  return timeRatio([&] { traverse(*data); }, [&] { plain.decodeAll(reused); }, 9);
});

const Goal requestAllGoal("request-all", AtMost, 1.2, [] {
  const auto data = openHall();
  const PlainReader plain;
  const auto decodeIntoFresh = [&] {
    Arrays fresh(HallPoints);
    plain.decodeAll(fresh);
  };
  return timeRatio([&] { request(*data, 0); }, decodeIntoFresh, 9);
});

const Goal cropGoal("crop", AtLeast, 7, [] {
  const auto data = openHall();
  const PlainReader plain;
  const std::vector<VoxelTerrestialPoint> records = plain.readAll();
  const PZBox box({6.7, -3.2, -1}, {10.5, 0, 3});
  PZBoxSpatialFilter filter(box.getMin().data(), box.getMax().data());

  Arrays reused(HallPoints);
  const size_t kept = request(*data, 0, &filter);
  std::fprintf(stderr, "  (the box keeps %.2f%%)\n", 100.0 * static_cast<double>(kept) / HallPoints);
  const auto bruteForce = [&] { require(plain.crop(records.data(), box, reused) == kept, "both crops agree"); };
  return timeRatio(
      bruteForce, [&] { request(*data, 0, &filter); }, 9);
});

const Goal precisionGoal("precision", AtMost, 2, [] {
  const auto data = openHall();
  return timeRatio([&] { request(*data, 0.05); }, [&] { request(*data, 0); }) * HallPoints / request(*data, 0.05);
});

const Goal openGoal("open", AtMost, 0.02, [] {
  const auto data = openHall();
  return timeRatio([] { openHall(); }, [&] { traverse(*data); });
});

/// Seconds to write the hall, on all the cores that the process may use or on one of them.
class HallBuild {
 public:
  double onAllCores() const {
    return secondsOf([&] { require(scan_.builder().write(path_.c_str()) == PZCode::Ok, "the hall can be written"); });
  }

  double onOneCore() const {
    cpu_set_t all, one;
    require(sched_getaffinity(0, sizeof all, &all) == 0, "the process's cores are known");
    CPU_ZERO(&one);
    for (int core = 0; !CPU_COUNT(&one); ++core) {
      if (CPU_ISSET(core, &all)) CPU_SET(core, &one);
    }
    require(sched_setaffinity(0, sizeof one, &one) == 0, "the build can be kept to one core");
    const double seconds = onAllCores();
    sched_setaffinity(0, sizeof all, &all);
    return seconds;
  }

  /// `std::sort` of the builder's keys, millimetres from a corner below all of the hall, with their indices.
  double sort() const {
    const PZVector3d corner(-64, -64, -64);
    std::vector<std::pair<uint64_t, uint32_t>> pairs;
    pairs.reserve(HallPoints);
    for (const PZVector3d& position : scan_.positions) {
      pairs.emplace_back(Morton::encode(PZVector3T<uint32_t>((position - corner) / Millimetre)), pairs.size());
    }
    return secondsOf(
        [&] { std::sort(pairs.begin(), pairs.end(), [](auto& a, auto& b) { return a.first < b.first; }); });
  }

 private:
  Site::HallScan scan_{HallStation, HallPoints};
  std::wstring path_ = sharedFile("built.pzs", [](auto&) {});
};

const Goal buildGoal("build", AtMost, 2.5, [] {
  const HallBuild build;
  return medianRatio([&] { return build.onOneCore(); }, [&] { return build.sort(); }, 3);
});

// A durable scan of 240 MB is synced before it is published, and that alone takes 0.37 s of the 0.63 to 0.69 s that
// the build takes on every core; no mend of the build reaches 0.5, so the line guards today's 0.66 with a margin.
const Goal buildParallelGoal("build-parallel", AtMost, 0.75, [] {
  const HallBuild build;
  return medianRatio([&] { return build.onAllCores(); }, [&] { return build.sort(); }, 3);
});

const Goal buildRateGoal("build-rate", AtLeast, 25, [] {
  const HallBuild build;
  return HallPoints / 1e6 / medianSeconds([&] { return build.onAllCores(); }, 5);
});

const Goal diskGoal("disk", AtMost, 12.2,
                    [] { return static_cast<double>(Filesystem::fileSize(hallFile())) / HallPoints; });

const Goal traverseMemoryGoal("traverse-memory", AtMost, 128, [] {
  traverse(*openHall(LargeHallPoints));
  return peakResidentMiB();
});

}  // namespace
}  // namespace Kestrava::Bench
