/*
 * Delivers made-up points to a visitor. The constructor makes one set of points in the record type
 * of the first scan, and a fill hands that same set over for every leaf. Without a scan no points
 * are made, and a fill only begins and ends the project.
 */
#include <quillora/sdk/query/PZFakeQuery.h>
#include <quillora/sdk/query/PZPointManagerConverter.h>

#include <random>

namespace Kestrava::Quillora::SDK::Interface {

PZFakeQuery::PZFakeQuery(IPZData* data, int leafCount, int pointCount)
    : PZWorldQuery(data, 0, nullptr, false), leafCount_(leafCount) {
  if (!firstScan()) return;
  // The generator keeps its default seed, so equal arguments give the same points in each run of a
  // program.
  std::minstd_rand random;
  // Both ends are included, so points can lie on the faces of a unit cube, 0 or 1000 mm from its
  // `min`.
  std::uniform_int_distribution<uint32_t> millimetres(0, 1000);
  points_.reset(firstScan()->isLidarData());
  points_.resize(std::max(pointCount, 0));
  points_.visit([&](auto records) {
    for (auto& point : records) {
      point = {};
      const PZVector3T<uint32_t> at{millimetres(random), millimetres(random), millimetres(random)};
      point.setWorldCoord(at.x, at.y, at.z);
      point.setRGBA(packRGBA({255, 64, 64, 0}, 255));
    }
  });
}

const VoxelTreeRunTime* PZFakeQuery::firstScan() const {
  return GetScanCount() > 0 ? GetData()->getWorldObject()->getPointCloudProject().getScanAt(0) : nullptr;
}

// The view and the point limit are ignored: 10 leaves of 100 points deliver 1000 points whatever
// the limit.
void PZFakeQuery::FillPointCloudBuffer(IPZView*, IPZVisiblePointVisitor* visitor, int) {
  if (!visitor) return;
  guarded("APZQuery::FillPointCloudBuffer", [&] {
    visitor->BeginProject();
    if (const VoxelTreeRunTime* scan = firstScan()) {
      PZScanProperties properties;
      fillScanProperties(*scan, properties);
      properties.transform = {};
      visitor->BeginScan(properties);
      for (int leaf = 0; leaf < leafCount_; ++leaf) {
        const double x = static_cast<double>(leaf) / leafCount_;
        visitor->BeginLeafNode({{x, 0, 0}, {x + 1, 1, 1}, leaf});
        if (points_.size() > 0) visitor->ProcessPoints(points_.bytes().data(), static_cast<int>(points_.size()));
        visitor->EndLeafNode();
      }
      visitor->EndScan();
    }
    visitor->EndProject();
  });
}

}  // namespace Kestrava::Quillora::SDK::Interface
