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

#include <map>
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

std::vector<Bucket> sortIntoBuckets(std::span<const PZVector3d> positions, int edgeLog2, PZBuffer<KeyedPoint>& points) {
  const auto count = static_cast<uint32_t>(positions.size());
  std::vector<Bucket> buckets;
  std::unordered_map<Millimetres, uint32_t, CubeHash> indices;
  PZBuffer<uint32_t> bucketOf;
  bucketOf.ResizeForOverwrite(count);
  for (uint32_t i = 0, current = 0; i < count; ++i) {
    const Millimetres cube = GridPosition(positions[i], edgeLog2).cube;
    if (buckets.empty() || buckets[current].origin != cube) {
      current = indices.try_emplace(cube, buckets.size()).first->second;
      if (current == buckets.size()) buckets.push_back({cube});
      require(buckets.size() <= MaxContainerCount, "the points are spread too thinly");
    }
    ++buckets[current].end;
    bucketOf.GetData()[i] = current;
  }

  uint32_t placed = 0;
  for (Bucket& bucket : buckets) {
    bucket.first = placed;
    placed += std::exchange(bucket.end, placed);
  }
  points.ResizeForOverwrite(count);
  for (uint32_t i = 0; i < count; ++i) {
    points.GetData()[buckets[bucketOf.GetData()[i]].end++] = {GridPosition(positions[i], edgeLog2).code, i};
  }
  std::ranges::sort(buckets, {}, [](const Bucket& b) { return std::tuple(b.origin.z, b.origin.y, b.origin.x); });
  return buckets;
}

/// A radix sort over the lowest `bits` bits of the codes, where there are enough points to pay for its tables.
void sortByCode(std::span<KeyedPoint> points, int bits, PZBuffer<KeyedPoint>& scratch) {
  constexpr int DigitBits = 9;
  constexpr size_t Digits = 1 << DigitBits;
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

/// Writes the containers one after another, then the tables, then the header.
class ScanWriter {
 public:
  ScanWriter(const ScanBuilder& scan, const std::wstring& path)
      : scan_(scan), header_(headerFor(scan)), file_(path), content_{PointArray(scan.isLidar)} {}

  void run() {
    // A destination that is refused is refused before the work.
    if (!file_.failure().empty()) fail();
    const int edgeLog2 = header_->description.maxEdgeLog2();
    PZBuffer<KeyedPoint> all, scratch;
    for (const Bucket& bucket : sortIntoBuckets(scan_.positions, edgeLog2, all)) {
      const std::span points(all.begin() + bucket.first, all.begin() + bucket.end);
      sortByCode(points, 3 * edgeLog2, scratch);
      writeCube(bucket.origin, edgeLog2, points);
    }
    writeTables();
    header_->seal();
    file_.write(0, header_.get(), sizeof *header_);
    if (!file_.publish()) fail();
  }

 private:
  void writeCube(const Millimetres& origin, int edgeLog2, std::span<const KeyedPoint> points) {
    if (points.size() > SplitThreshold && edgeLog2 > 0) return writeOctants(origin, edgeLog2 - 1, points);

    // Only millions of copies of one point need a second container on the same cube.
    for (size_t first = 0; first < points.size(); first += MaxContainerPoints) {
      writeContainer(origin, edgeLog2,
                     points.subspan(first, std::min<size_t>(points.size() - first, MaxContainerPoints)));
    }
  }

  void writeOctants(const Millimetres& origin, int edgeLog2, std::span<const KeyedPoint> points) {
    const auto octantOf = [edgeLog2](const KeyedPoint& point) { return point.mortonCode >> 3 * edgeLog2 & 7; };
    for (uint64_t octant = 0; octant < 8; ++octant) {
      const Millimetres offset = Millimetres(Morton::decode(octant)) * (int64_t{1} << edgeLog2);
      const auto end = std::ranges::upper_bound(points, octant, {}, octantOf);
      writeCube(origin + offset, edgeLog2, {std::ranges::lower_bound(points, octant, {}, octantOf), end});
    }
  }

  void writeContainer(const Millimetres& origin, int edgeLog2, std::span<const KeyedPoint> sorted) {
    require(directory_.size() < MaxContainerCount, "the points are spread too thinly");
    ContainerEntry entry;
    entry.origin = origin;
    entry.offset = end_;
    entry.edgeLog2 = edgeLog2;
    const std::vector<KeyedPoint> points = arrangeInLevels(sorted, entry);

    content_.points.resize(entry.pointCount());
    content_.points.visit([&](auto records) { encode(points, entry, records); });
    gather(scan_.segmentIds, points, content_.segmentIds);
    gather(scan_.timeStamps, points, content_.timeStamps);
    content_.describeIn(entry);
    content_.write([this](std::span<const std::byte> bytes) { append(bytes); });

    directory_.push_back(entry);
    header_->description.bounds.updateBounds(entry.tightBox());
    header_->state.pointCount += entry.pointCount();
  }

  template <class Record>
  void encode(const std::vector<KeyedPoint>& points, const ContainerEntry& entry, std::span<Record> records) {
    const uint64_t withinCube = (uint64_t{1} << 3 * entry.edgeLog2) - 1;
    for (size_t i = 0; i < points.size(); ++i) {
      const auto valueIn = [source = points[i].source]<class Value>(std::span<const Value> values) {
        return values.empty() ? Value() : values[source];
      };
      const auto [x, y, z] = Morton::decode(points[i].mortonCode & withinCube);
      Record record;
      record.setWorldCoord(x, y, z);
      record.setRGBA(packRGBA(valueIn(scan_.colors), valueIn(scan_.intensities)));
      if (!scan_.normals.empty()) record.setNormalIndex(NormalUtils::indexForNormal(valueIn(scan_.normals)));
      if constexpr (std::is_same_v<Record, VoxelLidarPoint>)
        record.setLidarClassification(valueIn(scan_.classifications));
      if (!scan_.segmentIds.empty() && valueIn(scan_.segmentIds) != NoSegment) {
        segmentBoxes_[valueIn(scan_.segmentIds)].updateBounds(positionOf(record, entry.corner()));
      }
      records[i] = record;
    }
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
  ContainerContent content_;
  std::vector<ContainerEntry> directory_;
  std::map<uint16_t, PZBox> segmentBoxes_;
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
