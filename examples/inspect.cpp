// Opens a project or a scan, and prints what it holds and what a few requests return.

#include <quillora/quillora.h>

#include <cstdio>

using namespace Kestrava::Quillora::SDK::Interface;

namespace {

std::string text(const wchar_t* wide) { return PZString(wide).utf8(); }

void printBox(const char* label, const PZBox& box) {
  if (box.isEmpty()) return;
  const PZVector3d &min = box.getMin(), &max = box.getMax();
  std::printf("%s(%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f)\n", label, min.x, min.y, min.z, max.x, max.y, max.z);
}

void printScans(const IPZData& data) {
  std::printf("Scans: %d, with %llu points\n", data.getScanCount(), data.getTotalPoints());
  for (int i = 0; i < data.getScanCount(); ++i) {
    const PZScanInfo& scan = *data.getScanInfo(i);
    std::printf("  %s, id %s: %s, %d voxels%s%s%s%s\n", text(scan.name).c_str(), text(scan.id).c_str(),
                scan.isLidar ? "lidar" : "terrestrial", data.getScan(i).GetVoxelCount(), scan.hasRGB ? ", colours" : "",
                scan.hasNormals ? ", normals" : "", scan.hasSegmentInfo ? ", segments" : "",
                scan.visible ? "" : ", hidden");
    printBox("    ", scan.boundingBox);
  }
  printBox("Extents: ", data.extents());

  unsigned size = 0;
  char* preview = data.createThumbnailPreview(size);
  if (preview) std::printf("Preview: %u bytes\n", size);
  PZDelBuffer(preview);
}

bool printRequests(IPZData& data) {
  IPZPointDataBuffer* points = nullptr;
  const auto report = [&](const char* request, bool succeeded) {
    if (succeeded) std::printf("  %-34s %u points\n", request, points->GetPointCount());
    return succeeded;
  };

  const PZVector3d center = data.extents().getCenter(), half = data.extents().getSize() / 2;
  const PZVector3d reach(half.x / 2, half.y / 2, half.z);
  PZBoxSpatialFilter middle((center - reach).data(), (center + reach).data());
  PZIntensityAttributeFilter bright(128, 255);
  constexpr unsigned Attributes = PZAttribute::Color | PZAttribute::Intensity;
  constexpr unsigned Limit = 10'000'000;

  std::printf("Requests:\n");
  bool ok = report("at 10 cm:",
                   data.getPointDataByPrecision(nullptr, 0, points, 0.1, nullptr, nullptr, Attributes, Limit, true)) &&
            report("1 percent:",
                   data.getPointDataByPercentage(nullptr, 0, points, 1, nullptr, nullptr, Attributes, Limit, true)) &&
            report("the bright points of the middle:",
                   data.getPointDataByPrecision(nullptr, 0, points, 0, &middle, &bright, Attributes, Limit, true)) &&
            data.beginPointDataTraversal(nullptr, 0, nullptr, Attributes);

  unsigned long long total = 0;
  for (unsigned delivered = 1; ok && delivered > 0; total += delivered) {
    ok = data.getPointDataTraversal(points, 1'000'000, delivered, 0);
  }
  data.endPointDataTraversal(points);
  if (ok) std::printf("  %-34s %llu points\n", "a whole traversal:", total);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillora-inspect FILE\n");
    return 2;
  }

  const PZAutoPtr<IPZData> data = new IPZData(PZString(argv[1]).c_str());
  const PZCode code = data->getOpenCode();
  std::fprintf(data->isOpen() ? stdout : stderr, "%s: code %d, %s\n", argv[1], static_cast<int>(code), describe(code));
  if (!data->isOpen()) return 1;

  printScans(*data);
  if (data->getScanCount() == 0 || printRequests(*data)) return 0;
  std::fprintf(stderr, "%s: its points cannot be read; the log has the cause\n", argv[1]);
  return 1;
}
