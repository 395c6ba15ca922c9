#include <quillora/platform/utility/Filesystem.h>
#include <quillora/project/PZProjectData.h>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr double SmallestGeoReferenceChange = 1e-6;

}  // namespace

VoxelTreeRunTime* PZProjectData::openScanFile(const std::wstring& path, PZCode& code) {
  if (Filesystem::lowercaseExtension(path) != L".pzs") return nullptr;
  auto loaded = std::make_unique<VoxelTreeRunTime>(this);
  code = loaded->loadFromMedium(path);
  if (!succeeded(code)) return nullptr;

  VoxelTreeRunTime* scan = getPointCloudProject().addScan(std::move(loaded));
  addTransformedBounds(scan);
  return scan;
}

bool PZProjectData::clear() {
  getPointCloudProject().unloadProject();
  transformedScanBounds_.clear();
  setGeoReference({});
  setToGlobalFromWorld({});
  return true;
}

void PZProjectData::setGeoReference(const PZVector3d& geoReference) {
  if ((getWorldCoordInfo().geoReference - geoReference).length() < SmallestGeoReferenceChange) return;
  getPointCloudProject().setGeoReference(geoReference);
  updateBounds();
}

void PZProjectData::setToGlobalFromWorld(const PZTransform& transform) {
  if (equals(getToGlobalFromWorldTransform(), transform)) return;
  getPointCloudProject().setToGlobalFromWorldTransform(transform);
  updateBounds();
}

void PZProjectData::updateBounds() { transformedScanBounds_ = getPointCloudProject().getBoundingBox(); }

void PZProjectData::addTransformedBounds(const qoSceneNode* node) {
  if (dynamic_cast<const VoxelTreeRunTime*>(node)) transformedScanBounds_.updateBounds(node->getTransformedBounds());
}

}  // namespace Kestrava::Brimvale::Project
