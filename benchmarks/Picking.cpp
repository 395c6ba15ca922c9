/*
 * Measures how much faster a query picks points than projecting every visible point does. The
 * query is updated for one camera and hands its visible points to `PlainPicker`, which copies
 * them. Both then pick the same 25 squares, and their summed depths must agree.
 */
#include <quillora/platform/engine/storage/PositionDecoder.h>

#include "benchmarks/Hall.h"

namespace Kestrava::Bench {
namespace {

constexpr int Width = 1920, Height = 1080, Side = 5;

/// The baseline: a copy of what a view shows, every point of which is projected for each pick.
class PlainPicker final : public IPZVisiblePointVisitor {
 public:
  explicit PlainPicker(const PZCameraView& view) : toClip_(view.GetProjectionMatrix() * view.GetModelViewMatrix()) {}

  void BeginProject() override {}
  void EndProject() override {}
  void BeginScan(const PZScanProperties& properties) override { placement_ = properties.transform; }
  void EndScan() override {}
  // Needs the `placement_` that `BeginScan` set, and opens the leaf to which `ProcessPoints`
  // appends. The stored matrix takes a record's millimetres straight to clip space.
  void BeginLeafNode(const PZLeafNodeInfo& leaf) override {
    leaves_.push_back({toClip_ * PositionDecoder(placement_, leaf.min).getMap()});
  }
  void EndLeafNode() override {}
  void ProcessPoints(const void* points, int count) override {
    std::copy_n(static_cast<const VoxelTerrestialPoint*>(points), count, std::back_inserter(leaves_.back().records));
  }

  /// Of the nearest point in the square.
  double depthAt(int left, int top) const {
    // Pixels become clip coordinates from -1 to 1, with y turned upwards: left 192 gives 2 * 192 /
    // 1920 - 1 = -0.8, and top 108 gives 1 - 0.2 = 0.8.
    const double minX = 2.0 * left / Width - 1, maxX = minX + 2.0 * Side / Width;
    const double maxY = 1 - 2.0 * top / Height, minY = maxY - 2.0 * Side / Height;
    double nearest = INFINITY;
    for (const auto& [toClip, records] : leaves_) {
      for (const VoxelTerrestialPoint& record : records) {
        const auto [x, y, z, w] = toClip * PZVector4d(record.getMillimetres<double>(), 1);
        // Scaling the bounds by w spares a division for each point. With w zero or negative no x
        // can meet both bounds, so points behind the camera drop out.
        const bool isWithin = (x >= minX * w) & (x < maxX * w) & (y > minY * w) & (y <= maxY * w);
        if (isWithin && std::abs(z) <= w) nearest = std::min(nearest, (1 + z / w) / 2);
      }
    }
    return nearest;
  }

 private:
  struct Leaf {
    PZProjection toClip;
    std::vector<VoxelTerrestialPoint> records;
  };

  PZProjection toClip_;
  PZTransform placement_;
  std::vector<Leaf> leaves_;
};

const Goal pickGoal("pick", AtLeast, 20, [] {
  PZCameraView view(lookAt({-12, -9, 3}, {2, 0, 1}, {0, 0, 1}),
                    PZProjection::perspective(1, 1.0 * Width / Height, 0.1, 200), Width, Height, 1, nullptr);
  const PZAutoPtr<APZQuery> query = openHall()->createQuery();
  query->AddView(&view);
  query->Update(true, 0, nullptr, true);
  PlainPicker plain(view);
  query->FillPointCloudBuffer(&view, &plain, -1);

  const auto pick = [&](int x, int y) {
    PZBuffer<PZIntersectionPixel> pixels;
    query->GetIntersection(&view, x, y, Side, Side, &pixels, false);
    double nearest = INFINITY;
    for (const PZIntersectionPixel& pixel : pixels) nearest = std::min(nearest, pixel.depth);
    return nearest;
  };
  const auto overThePicture = [](auto depthAt) {
    double sum = 0;
    // The squares lie at odd tenths of the picture, from (192, 108) to (1728, 972). A miss is
    // infinite and counts as 1, which keeps the sum finite.
    for (int i = 0; i < 25; ++i)
      sum += std::min(depthAt(Width * (2 * (i % 5) + 1) / 10, Height * (2 * (i / 5) + 1) / 10), 1.0);
    return sum;
  };
  // Set by the plain pick, which `timeRatio` runs first in every round. 25 misses would sum to 25,
  // so a sum below that proves a hit.
  double expected = 0;
  return timeRatio(
      [&] { expected = overThePicture([&](int x, int y) { return plain.depthAt(x, y); }); },
      [&] { require(Math::equals(overThePicture(pick), expected, 1e-9) && expected < 25, "both picks agree"); });
});

}  // namespace
}  // namespace Kestrava::Bench
