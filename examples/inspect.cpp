// Opens a project or a scan, and prints what it holds and what a few requests return. With --points it prints each
// point instead, under a heading that quillora-import reads, "x y z intensity r g b classification", with "-" for what
// the scans do not have, which the importer reads as an empty value. A failure is printed with its code and the cause
// that the library logged.

#include <quillora/quillora.h>

#include "common/LogCause.h"

#include <cstdio>
#include <string>
#include <string_view>

using namespace Kestrava::Quillora::SDK::Interface;

namespace {

// Serves wide strings from the library. The two pointers that may be null here, `scanIds` and a
// view's description, are tested by the callers before they come in.
std::string text(const wchar_t* wide) { return PZString(wide).utf8(); }

std::string text(const PZVector3d& v) {
  // Large enough for the widest doubles: 309 digits, a sign, a point and three decimals make 314
  // characters, three of them 942, and with the punctuation and the closing null 949.
  char digits[1000];
  std::snprintf(digits, sizeof digits, "(%.3f, %.3f, %.3f)", v.x, v.y, v.z);
  return digits;
}

void printBox(const char* label, const PZBox& box) {
  // An empty box prints nothing, not even its label.
  if (!box.isEmpty()) std::printf("%s%s to %s\n", label, text(box.getMin()).c_str(), text(box.getMax()).c_str());
}

void printScans(const IPZData& data) {
  std::printf("Scans: %d, with %llu points\n", data.getScanCount(), data.getTotalPoints());
  for (int i = 0; i < data.getScanCount(); ++i) {
    const PZScanInfo& scan = *data.getScanInfo(i);
    // Features that a scan lacks add an empty string, so the line names what is there; `visible`
    // works the other way and is mentioned when false. The strings from text() live until the
    // whole call ends, so their c_str() pointers stay valid for printf.
    std::printf("  %s, id %s: %s, %d voxels%s%s%s%s\n", text(scan.name).c_str(), text(scan.id).c_str(),
                data.getScan(i).GetType() == PZScanType::Lidar ? "lidar" : "terrestrial",
                data.getScan(i).GetVoxelCount(), scan.hasRGB ? ", colours" : "", scan.hasNormals ? ", normals" : "",
                scan.hasSegmentInfo ? ", segments" : "", scan.visible ? "" : ", hidden");
    printBox("    ", scan.boundingBox);
  }
  if (data.hasInvalidScans()) std::printf("  and some whose files are missing\n");
  printBox("Extents: ", data.extents());

  if (data.getGlobalOffSet().length() > 0) std::printf("Global offset: %s\n", text(data.getGlobalOffSet()).c_str());

  unsigned size = 0;
  // The call hands over the buffer and sets `size`, which is printed only when there is a preview.
  // PZDelBuffer is reached on both paths.
  char* preview = data.createThumbnailPreview(size);
  if (preview) std::printf("Preview: %u bytes\n", size);
  PZDelBuffer(preview);
}

void printRegions(const IPZData& data) {
  if (data.getRegionCount() > 0) std::printf("Regions: %d\n", data.getRegionCount());
  for (int i = 0; i < data.getRegionCount(); ++i) {
    const PZRegionInfo& region = *data.getRegionInfoAt(i);
    // Declared inside the loop, so that each region starts from null and a region without scans
    // cannot show those of the one before. The lookup goes by the region's `layerIndex`, which
    // need not equal `i`.
    wchar_t* scanIds = nullptr;
    data.getScansByRegionId(region.layerIndex, &scanIds);
    std::printf("  %s, index %d, colour (%.0f, %.0f, %.0f)%s%s, in %s\n", text(region.name).c_str(), region.layerIndex,
                region.red, region.green, region.blue, region.visible ? "" : ", hidden",
                region.present ? "" : ", removed", scanIds ? text(scanIds).c_str() : "no scan");
    PZDelBuffer(scanIds);
  }
  if (data.isClipInfoAvailable()) std::printf("Clips: %d\n", data.getClipCount());
}

// `records` must hold at least `count` entries. Those with a false `status` are printed; if none
// has one, nothing is.
void printHidden(const char* kind, const PZStatus* records, int count) {
  for (int i = 0; i < count; ++i) {
    if (!records[i].status) std::printf("    hides %s %s\n", kind, text(records[i].id).c_str());
  }
}

void printViewStates(const IPZData& data) {
  if (data.getViewStateCount() > 0) std::printf("View states: %d\n", data.getViewStateCount());
  for (int i = 0; i < data.getViewStateCount(); ++i) {
    const PZViewStateInfo* record = data.getViewStateInfo(i);
    // A refused record is reported and passed over, so that the view states after it are still
    // listed.
    if (!record) {
      std::printf("  view state %d: its record is refused; the log says why\n", i);
      continue;
    }
    const PZViewStateInfo& view = *record;
    // A null description marks a view out of a scan; the other members are not read for it.
    if (!view.description) {
      std::printf("  a view out of a scan\n");
      continue;
    }
    std::printf("  %s: from %s to %s, colour mode %d, point size %d%s\n", text(view.description).c_str(),
                text(view.eye).c_str(), text(view.center).c_str(), view.colorMode, view.pointSize,
                view.limitBoxFilter->GetPlaneCount() > 0 ? ", limit box" : "");
    // The status arrays carry no length of their own here: they are read for as many entries as
    // the data has scans, and then regions.
    printHidden("scan", view.scanStatus, data.getScanCount());
    printHidden("region", view.regionStatus, data.getRegionCount());
  }
}

void printAssets(const IPZData& data) {
  const PZAssetCollection assets = PZAssetCollection::CreateCollection(data);
  if (assets.size() > 0) std::printf("Assets: %llu\n", assets.size());
  for (const PZAssetInfo& asset : assets) {
    std::printf("  %s, id %s: size %s at %s, %u attachment points\n", asset.name.utf8().c_str(),
                asset.id.getString().c_str(), text(asset.boundingBoxSize).c_str(),
                text(asset.boundingBox.origin).c_str(), asset.attachmentPoints.GetSize());
  }
}

// Tries three requests and then a whole traversal, all with the one buffer `points`. Returns false
// as soon as one fails, and main then prints the cause.
bool printRequests(IPZData& data) {
  IPZPointDataBuffer* points = nullptr;
  // Captures `points` by reference and takes the request's result as an argument, so the request
  // has already run when the count is read. A failed request leaves the buffer unread. The result
  // is passed on for the chain of && below.
  const auto report = [&](const char* request, bool succeeded) {
    if (succeeded) std::printf("  %-34s %u points\n", request, points->GetPointCount());
    return succeeded;
  };

  const PZVector3d center = data.extents().getCenter(), half = data.extents().getSize() / 2;
  // Half the extents' size reaches from the centre to a side; halving x and y again keeps the
  // middle half of the width and depth, at full height. Extents of 40 by 20 by 10 give a reach of
  // (10, 5, 5), so a box of 20 by 10 by 10.
  const PZVector3d reach(half.x / 2, half.y / 2, half.z);
  PZBoxSpatialFilter middle((center - reach).data(), (center + reach).data());
  PZIntensityAttributeFilter bright(128, 255);
  constexpr unsigned Attributes = PZAttribute::Color | PZAttribute::Intensity;
  constexpr unsigned Limit = 10'000'000;

  std::printf("Requests:\n");
  // The && stops at the first failure, so later requests are not made and the traversal is not
  // begun. The labels repeat the arguments, such as 0.1 for 10 cm, and must change with them.
  bool ok = report("at 10 cm:",
                   data.getPointDataByPrecision(nullptr, 0, points, 0.1, nullptr, nullptr, Attributes, Limit, true)) &&
            report("1 percent:",
                   data.getPointDataByPercentage(nullptr, 0, points, 1, nullptr, nullptr, Attributes, Limit, true)) &&
            report("the bright points of the middle:",
                   data.getPointDataByPrecision(nullptr, 0, points, 0, &middle, &bright, Attributes, Limit, true)) &&
            data.beginPointDataTraversal(nullptr, 0, nullptr, Attributes);

  unsigned long long total = 0;
  // `delivered` starts at 1 just to enter the loop; the call replaces it before it is added.
  // Batches of 1,000,000, 300,000 and 0 give a total of 1,300,000, and the 0 ends the loop. After
  // a failure the total may be off, but it is not printed.
  for (unsigned delivered = 1; ok && delivered > 0; total += delivered) {
    ok = data.getPointDataTraversal(points, 1'000'000, delivered, 0);
  }
  // Reached after success and failure alike, so a traversal that was begun is also ended when a
  // batch fails.
  data.endPointDataTraversal(points);
  if (ok) std::printf("  %-34s %llu points\n", "a whole traversal:", total);
  return ok;
}

// Prints rows batch by batch rather than gathering them first, so a failure midway leaves the rows
// already printed on the standard output; the false result is what tells that the table is
// incomplete.
bool printPoints(IPZData& data) {
  constexpr unsigned Attributes = PZAttribute::Intensity | PZAttribute::Color | PZAttribute::LidarClassification;
  IPZPointDataBuffer* points = nullptr;
  bool ok = data.beginPointDataTraversal(nullptr, 0, nullptr, Attributes);
  for (unsigned delivered = 1; ok && delivered > 0;) {
    ok = data.getPointDataTraversal(points, 1'000'000, delivered, 0);
    // Testing `ok` here keeps a failed call's `delivered` from being taken for a number of rows.
    for (unsigned i = 0; ok && i < delivered; ++i) {
      // A null array means the scans lack that attribute, and gives "-". std::to_string prints the
      // byte as a number, where a stream would print 65 as the letter A.
      const auto value = [i](const unsigned char* values) { return values ? std::to_string(values[i]) : "-"; };
      // Three dashes, not one, so that a row without colours still has the eight values of the
      // heading, as in "1.250 2.000 0.300 87 - - - 2".
      char color[20] = "- - -";
      if (const PZVector4b* colors = points->GetColors())
        std::snprintf(color, sizeof color, "%d %d %d", colors[i].x, colors[i].y, colors[i].z);
      const PZVector3d& p = points->GetPositions()[i];
      std::printf("%.3f %.3f %.3f %s %s %s\n", p.x, p.y, p.z, value(points->GetIntensities()).c_str(), color,
                  value(points->GetLidarClassifications()).c_str());
    }
  }
  data.endPointDataTraversal(points);
  return ok;
}

/// Says on the standard error that `what` failed, and why where the log tells it.
void complain(const std::string& path, const std::string& what, const Tools::LogCause& log) {
  const std::string cause = log.lastFailure();
  std::fprintf(stderr, "%s: %s%s%s\n", Tools::escaped(path).c_str(), what.c_str(), cause.empty() ? "" : "; ",
               cause.empty() ? "the log may have the cause" : cause.c_str());
}

}  // namespace

// Exits with 0 on success, 1 when the file cannot be opened or its points cannot be read, and 2
// for wrong arguments.
int main(int argc, char** argv) {
  constexpr const char* Usage = "usage: quillora-inspect [--points] FILE";
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::printf("%s\nPrints what a project (.pzp) or a scan (.pzs) holds; with --points, each of its points.\n", Usage);
    return 0;
  }
  const bool listsPoints = argc == 3 && std::string_view(argv[1]) == "--points";
  // The order matters: without arguments the first half is already true, so the null argv[1] is
  // not read. A lone argument with a dash, such as "--points" without a file, gets the usage;
  // after "--points" a file name may begin with a dash.
  if ((argc != 2 && !listsPoints) || (argc == 2 && std::string_view(argv[1]).starts_with('-'))) {
    std::fprintf(stderr, "%s\n", Usage);
    return 2;
  }

  const std::string path = argv[argc - 1];
  // Stands before the opening, so that it already exists when the opening fails.
  const Tools::LogCause log;
  const PZAutoPtr<IPZData> data = new IPZData(PZString(path.c_str()).c_str());
  const PZCode code = data->getOpenCode();
  // Built before the test because both outcomes show it: in the complaint, or after the path in
  // the first line of the listing.
  const std::string outcome = "code " + std::to_string(static_cast<int>(code)) + ", " + describe(code);
  if (!data->isOpen()) {
    complain(path, outcome, log);
    return 1;
  }
  // Nothing but the heading and rows goes to the standard output in this mode, so that it can be
  // read as a table.
  if (listsPoints) {
    std::printf("x y z intensity r g b classification\n");
    if (printPoints(*data)) return 0;
    complain(path, "its points cannot be read", log);
    return 1;
  }

  std::printf("%s: %s\n", Tools::escaped(path).c_str(), outcome.c_str());
  printScans(*data);
  printRegions(*data);
  printViewStates(*data);
  printAssets(*data);
  // Without scans no request is made, and that counts as success.
  if (data->getScanCount() == 0 || printRequests(*data)) return 0;
  complain(path, "its points cannot be read", log);
  return 1;
}
