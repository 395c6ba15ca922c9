/*
 * Supplies the scan that the point benchmarks measure, and the plain ways to open, traverse and
 * view it. `openHall` goes through `hallFile`, which writes the file at the first request for its
 * size.
 */
#include "benchmarks/Hall.h"

#include "tests/site/Hall.h"

namespace Kestrava::Bench {

std::wstring hallFile(size_t pointCount) {
  // The name carries the point count, so halls of different sizes never share a file.
  return sharedFile("hall-" + std::to_string(pointCount) + ".pzs", [&](const std::wstring& path) {
    const Site::HallScan scan(HallStation, pointCount);
    ScanBuilder builder = scan.builder();
    builder.rotation = {0.2, -0.1, 3};
    require(builder.write(path.c_str()) == PZCode::Ok, "the hall can be written");
  });
}

PZAutoPtr<IPZData> openHall(size_t pointCount) {
  PZAutoPtr<IPZData> data = new IPZData(hallFile(pointCount).c_str());
  require(data->isOpen(), "the hall opens");
  return data;
}

void traverse(IPZData& data) {
  IPZPointDataBuffer* points = nullptr;
  unsigned long long total = 0;
  data.beginPointDataTraversal(nullptr, 0, nullptr, PZAttribute::Color | PZAttribute::Intensity);
  // The 1 only lets the loop start; each call then sets `count` anew. A call that fails midway
  // also ends the loop, and the total below shows it.
  for (unsigned count = 1; count > 0 && data.getPointDataTraversal(points, 1'000'000, count, 0);) total += count;
  data.endPointDataTraversal(points);
  require(total == data.getTotalPoints(), "a traversal delivers every point");
}

std::unique_ptr<PZCameraView> cameraAt(const PZVector3d& eye, const PZVector3d& center) {
  return std::make_unique<PZCameraView>(lookAt(eye, center, {0, 0, 1}),
                                        PZProjection::perspective(Math::toRadians(45), 16.0 / 9, 0.1, 500), 1920, 1080,
                                        1, nullptr);
}

}  // namespace Kestrava::Bench
