// Looks at a project or a scan through a camera view and writes the picture.

#include <quillora/quillora.h>

#include "common/LogCause.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <mutex>
#include <span>
#include <string>
#include <vector>

using namespace Kestrava::Quillora::SDK::Interface;

namespace {

// `PointSize` is both given to the camera view and used as the side of the squares that splat()
// draws, so the two agree.
constexpr int Width = 1200, Height = 675, PointSize = 2;

/// Points without a colour of their own go from `Low` to `High` with their height.
constexpr PZVector3d Low(50, 110, 200), High(250, 240, 70);
// Held in bytes because it goes into pixels as it is, while `Low` and `High` are doubles to be
// blended first.
constexpr PZVector3T<uint8_t> Background(24, 27, 34);

// Lets main() block until the query reports a progress of 1, even where Notify() runs on another
// thread. If that report comes before wait(), the wait returns at once.
class Waiter final : public IPZQueryObserver {
 public:
  void Notify(const wchar_t*, void*, float progress) override {
    // A promise can be set once, and a second set_value() would throw; call_once lets the final
    // progress be reported repeatedly.
    if (progress >= 1) std::call_once(once_, [&] { complete_.set_value(); });
  }
  // May be called once per Waiter, since a promise gives out its future a single time.
  void wait() { complete_.get_future().wait(); }

 private:
  std::once_flag once_;
  std::promise<void> complete_;
};

/// Draws square points into a depth buffer.
class Painter final : public IPZVisiblePointVisitor {
 public:
  // The product applies the model view first and the projection second. `data` is kept by
  // reference and must outlive the painter.
  Painter(const IPZData& data, const PZCameraView& view)
      : data_(data), toClip_(view.GetProjectionMatrix() * view.GetModelViewMatrix()) {}

  // Sizes the picture and resets each pixel to the background at infinite depth. It has to come
  // before any drawing and before write().
  void BeginProject() override { pixels_.assign(size_t{Width} * Height, {}); }
  void EndProject() override {}
  void BeginScan(const PZScanProperties& properties) override { scan_ = properties; }
  void EndScan() override {}
  // The leaf's corner and the scan's properties are kept because ProcessPoints() gets neither, and
  // draw() needs both to place a point in the world.
  void BeginLeafNode(const PZLeafNodeInfo& leaf) override { corner_ = leaf.min; }
  void EndLeafNode() override {}

  void ProcessPoints(const void* points, int count) override {
    // The buffer has no type; the scan's kind decides how its records are read, and `count` is in
    // points, not bytes.
    if (scan_.kind == PZScanProperties::Lidar) {
      draw(std::span(static_cast<const PZPointLidar*>(points), count));
    } else {
      draw(std::span(static_cast<const PZPointTerrestrial*>(points), count));
    }
  }

  bool write(const char* path) const {
    // The colours are copied out because a Pixel also holds a depth, while libpng wants packed
    // RGB. A row stride of 0 lets it work out the stride from the width.
    std::vector<PZVector3T<uint8_t>> colors;
    for (const Pixel& pixel : pixels_) colors.push_back(pixel.color);
    png_image image{.version = PNG_IMAGE_VERSION, .width = Width, .height = Height, .format = PNG_FORMAT_RGB};
    return png_image_write_to_file(&image, path, 0, colors.data(), 0, nullptr);
  }

 private:
  struct Pixel {
    double depth = INFINITY;
    PZVector3T<uint8_t> color = Background;
  };

  template <class Point>
  void draw(std::span<const Point> points) {
    const PZBox extents = data_.extents();
    const bool hasColors = data_.getScanInfo(scan_.scanIndex)->hasRGB;
    for (const Point& point : points) {
      const PZVector3d position = point.GetTransformedWorldCoord(corner_, scan_.transform);
      // The share of the site's height, from 0 to 1. With z from 10 to 20, a point at 15 gets 0.5
      // and the colour (150, 175, 135). The least divisor of 1e-3 keeps a flat site from dividing
      // by zero.
      const double height = (position.z - extents.getMin().z) / std::max(extents.getSize().z, 1e-3);
      const PZColorRGBAb own = point.GetRGBA();
      const PZVector3d color = hasColors ? PZVector3d(own.r, own.g, own.b) : Low + (High - Low) * height;
      splat(toClip_ * PZVector4d(position, 1), PZVector3T<uint8_t>(color));
    }
  }

  void splat(const PZVector4d& clip, const PZVector3T<uint8_t>& color) {
    // Holds only for a positive w, so points behind the camera are dropped before the division;
    // written as a negation, it drops NaN too.
    if (!(std::abs(clip.x) < clip.w && std::abs(clip.y) < clip.w)) return;
    // Maps -1 to 1 onto the pixels: x / w of 0.5 gives column 900. The sign of y is turned because
    // rows count downwards.
    const auto left = static_cast<int>((1 + clip.x / clip.w) * Width / 2),
               top = static_cast<int>((1 - clip.y / clip.w) * Height / 2);
    // The square is cut at the bottom and right edges, so that no index leaves its row or the
    // picture.
    for (int y = top; y < std::min(top + PointSize, Height); ++y) {
      for (int x = left; x < std::min(left + PointSize, Width); ++x) {
        // The smaller w is nearer and wins; at equal depth the first point drawn stays.
        if (Pixel& pixel = pixels_[y * Width + x]; clip.w < pixel.depth) pixel = {clip.w, color};
      }
    }
  }

  const IPZData& data_;
  PZProjection toClip_;
  PZScanProperties scan_;
  PZVector3d corner_;
  std::vector<Pixel> pixels_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quillora-view FILE OUT.png\n");
    return 2;
  }
  const std::string name = Tools::escaped(argv[1]);
  const Tools::LogCause log;
  const PZAutoPtr<IPZData> data = new IPZData(PZString(argv[1]).c_str());
  if (!data->isOpen()) {
    const std::string cause = log.lastFailure();
    std::fprintf(stderr, "%s: code %d, %s; %s\n", name.c_str(), static_cast<int>(data->getOpenCode()),
                 describe(data->getOpenCode()), cause.empty() ? "the log may have the cause" : cause.c_str());
    return 1;
  }

  const PZVector3d center = data->extents().getCenter();
  // The diagonal scales the camera's distance and its near and far planes. At least 1, so that a
  // single point does not put the eye on its target.
  const double size = std::max(data->extents().getSize().length(), 1.0);

  // From the south-west and above, as far off as the site is wide, so that all of it is in the picture.
  PZCameraView view(
      lookAt(center + PZVector3d(-0.36, -0.72, 0.56) * size, center - PZVector3d(0, 0, 0.06) * size, {0, 0, 1}),
      PZProjection::perspective(Math::toRadians(38), double{Width} / Height, size / 100, size * 3), Width, Height,
      PointSize, nullptr);

  // Declared before the query, so it is destroyed after it and the observer pointer stays valid
  // for the query's whole life.
  Waiter waiter;
  const PZAutoPtr<APZQuery> query = data->createQuery();
  if (!query) {
    std::fprintf(stderr, "%s: cannot be opened again\n", name.c_str());
    return 1;
  }
  // Set before Update(), since a completion reported to no observer would leave wait() blocked.
  query->SetObserver(&waiter);
  query->SetSkipHiddenPoints(true);
  query->AddView(&view);
  query->Update(true, -1, nullptr, false);
  waiter.wait();

  // Takes the same view as the query, so that points are projected as they were selected.
  Painter painter(*data, view);
  query->FillPointCloudBuffer(&view, &painter, -1);
  if (!painter.write(argv[2])) {
    std::fprintf(stderr, "%s: cannot be written\n", Tools::escaped(argv[2]).c_str());
    return 1;
  }
  std::printf("%s: %u of %llu points\n", Tools::escaped(argv[2]).c_str(), query->GetVisiblePointCount(nullptr),
              data->getTotalPoints());
}
