/*
 * Reads the colour ramp, the two Vistrel cameras, the assets and the preview image into records of
 * their own. The public functions deal with an absent section and leave the details to the helpers
 * above them. The preview differs from the rest: its element gives just a size, and the bytes come
 * from an unpacked file.
 */
#include <quillora/platform/utility/File.h>
#include <quillora/projectfile/elements/RootElements.h>
#include <quillora/projectfile/loading/ElementValues.h>
#include <quillora/projectfile/loading/PZProjectIO.h>
#include <quillora/projectfile/loading/RootReaders.h>
#include <quillora/projectfile/loading/TransformElements.h>
#include <quillora/projectfile/loading/ViewReaders.h>

namespace Kestrava::Brimvale::Project {
namespace {

// Bounds the loops below, whatever count the file announces.
constexpr int MaxRampEntries = 50;

// An announced 80 gives 50. A negative count passes through, and the loops then do not run.
int rampCountOf(const CpzpIntValue* count) { return count ? std::min(count->GetValue(), MaxRampEntries) : 0; }

ColorRampIndexNode makeColorRampIndex(const CpzpColorStop& stop) {
  return {.red = static_cast<float>(stop.GetR()),
          .green = static_cast<float>(stop.GetG()),
          .blue = static_cast<float>(stop.GetB()),
          .solid = stop.GetSolid() != 0,
          .position = static_cast<float>(stop.GetT())};
}

// Stops and labels have separate counts and may differ in number. An absent entry is skipped
// without a placeholder: with a count of 3 and no stop at 1, `colors` gets two entries, and stop 2
// lands at position 1.
void readRampEntries(const CpzpActiveColorRamp& element, ColorRampNode& ramp) {
  for (int i = 0; element.GetColors() && i < rampCountOf(element.GetNumColors()); ++i) {
    if (const CpzpColorStop* stop = element.GetColors()->GetColorAt(i))
      ramp.colors.push_back(makeColorRampIndex(*stop));
  }
  for (int i = 0; element.GetLabels() && i < rampCountOf(element.GetNumLabels()); ++i) {
    if (const auto* label = element.GetLabels()->GetLabelAt(i))
      ramp.labels.push_back(static_cast<float>(label->GetValue()));
  }
}

// Serves both camera elements, which share these getters; the home camera adds its own fields
// afterwards.
VistrelCameraRecord cameraOf(const auto& element) {
  VistrelCameraRecord camera{readLookAt(&element)};
  readValue(element.GetProjectionType(), camera.projectionType);
  return camera;
}

// Reduces a transform to its position and its turned x and z axes. A null element leaves the
// identity, which gives the plain axes (1, 0, 0) and (0, 0, 1).
PZAssetFrame frameOf(const auto* element) {
  PZTransform transform;
  if (element) transformFromElement(element->GetTransform(), transform);
  return {transform.getTranslation(), transform.rotateOnly(PZVector3d(1, 0, 0)),
          transform.rotateOnly(PZVector3d(0, 0, 1))};
}

PZAssetInfo assetOf(const CpzpAssetInfo& element) {
  PZAssetInfo asset{.id = PZUUID::CreateFromLegacyString(element.GetAssetId()),
                    .name = element.GetAssetName(),
                    .boundingBox = frameOf(element.GetAssetBoundingBox()),
                    .landingPlane = frameOf(element.GetAssetLandingPlane())};
  // The frame above copes with a missing box by itself, but the size must be read from the
  // element.
  if (const CpzpAssetBoundingBox* box = element.GetAssetBoundingBox()) {
    asset.boundingBoxSize = {box->GetSizeX(), box->GetSizeY(), box->GetSizeZ()};
  }
  if (const CpzpAssetAttachmentPoints* points = element.GetAssetAttachmentPoints()) {
    for (const CpzpTranslation& point : points->GetTranslationList()) asset.attachmentPoints.Append(vectorOf(point));
  }
  return asset;
}

}  // namespace

// An empty optional means that the file has no ramp; a ramp without children still gives a record
// with defaults.
std::optional<ColorRampNode> readColorRamp(const CpzpActiveColorRamp* element) {
  if (!element) return std::nullopt;
  ColorRampNode ramp;
  readValue(element->GetInterpolation(), ramp.interpolation);
  readValue(element->GetWidth(), ramp.width);
  readValue(element->GetName(), ramp.name);
  readValue(element->GetLabelRounding(), ramp.labelRounding);
  readValue(element->GetIntensityRangeStart(), ramp.intensityRangeStart);
  readValue(element->GetIntensityRangeEnd(), ramp.intensityRangeEnd);
  readValue(element->GetElevationRangeStart(), ramp.elevationRangeStart);
  readValue(element->GetElevationRangeEnd(), ramp.elevationRangeEnd);
  readValue(element->GetRangeMax(), ramp.rangeMax);
  readValue(element->GetRangeMin(), ramp.rangeMin);
  readValue(element->GetDisplayMode(), ramp.displayMode);
  readValue(element->GetIsFixedStyle(), ramp.fixedStyle);
  readRampEntries(*element, ramp);
  return ramp;
}

std::optional<VistrelCameraRecord> readVistrelCamera(const CpzpVistrelCamera* element) {
  return element ? std::optional(cameraOf(*element)) : std::nullopt;
}

std::optional<VistrelHomeCameraRecord> readVistrelHomeCamera(const CpzpVistrelHomeCamera* element) {
  if (!element) return std::nullopt;
  VistrelHomeCameraRecord camera{cameraOf(*element)};
  readValue(element->GetLeftFOV(), camera.leftFOV);
  readValue(element->GetRightFOV(), camera.rightFOV);
  readValue(element->GetTopFOV(), camera.topFOV);
  readValue(element->GetBottomFOV(), camera.bottomFOV);
  readValue(element->GetOrthoWidth(), camera.orthoWidth);
  readValue(element->GetOrthoHeight(), camera.orthoHeight);
  return camera;
}

std::vector<PZAssetInfo> readAssets(const CpzpProjectAssets* element) {
  std::vector<PZAssetInfo> assets;
  if (!element) return assets;
  for (const CpzpAssetInfo& asset : element->GetAssetInfoList()) assets.push_back(assetOf(asset));
  return assets;
}

std::vector<unsigned char> readPreviewImage(PZProjectIO& io) {
  const CpzpKestrava* root = io.getRoot();
  // The path stays empty without a root or a preview element, so the early return also guards the
  // use of both below.
  const std::wstring path = root && root->GetPreviewImage() ? io.findUnpackedFile(L".jpg") : L"";
  if (path.empty()) return {};

  const FileReader file(path);
  // The size is held between zero and the file's length before memory is taken: 5000 announced for
  // a file of 3000 bytes gives 3000, and -1 gives 0.
  std::vector<unsigned char> image(
      std::min<uint64_t>(std::max(root->GetPreviewImage()->GetImageSize(), 0), file.size()));
  // A failed read must not pass on a buffer that is partly zeros.
  if (!file.read(0, image.data(), image.size())) image.clear();
  return image;
}

}  // namespace Kestrava::Brimvale::Project
