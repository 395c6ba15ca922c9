/*
 * Opens a project or scan file, or wraps a caller's model, and answers for its state, extents,
 * global transform and preview. The state sits in Impl, whose project points at the owned or the
 * borrowed model and is null after a failed open, which is what isOpen tests. Rebuilding records,
 * changing the transform and reading the preview run inside guarded, which keeps their exceptions
 * from the host.
 */
#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/projectfile/loading/PZProjectIO.h>
#include <quillora/projectfile/loading/RootReaders.h>
#include <quillora/sdk/data/IPZData.h>
#include <quillora/sdk/data/IPZDataImpl.h>
#include <quillora/sdk/data/OpenProject.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// As the file holds it now.
std::vector<unsigned char> readPreview(const PZProjectData& project) {
  // A project with a document has its own preview; otherwise the first scan supplies one, and
  // without a scan the result is empty.
  if (const ProjectDocument* document = project.getDocument()) {
    PZProjectIO io(document->getProjectPath());
    std::vector<unsigned char> image = readPreviewImage(io);
    if (!io.getFailure().empty()) {
      logFailure("reading the preview of " + PZStringUtils::wstring2String(document->getProjectPath()),
                 io.getFailure());
    }
    return image;
  }
  const VoxelTreeRunTime* scan = project.getPointCloudProject().getScanAt(0);
  return scan ? ScanReader(scan->getFile()).readPreview() : std::vector<unsigned char>();
}

}  // namespace

IPZData::IPZData(const wchar_t* path, IPZFilePathResolver* resolver, bool lightWeight, bool ignoreClip)
    : impl_(new Impl{.path = path ? path : L"", .lightWeight = lightWeight, .ignoreClip = ignoreClip}) {
  PZLog::getLogFile()->addMessage(L"Kestrava::Quillora::SDK::Interface::IPZData::IPZData:   " + impl_->path);

  // Thumbnails and queries open the file again, and the process may change its working folder in between.
  impl_->path = Filesystem::anchored(impl_->path);
  // The host's resolver is asked only during the open and let go right after it, so no later query
  // depends on that pointer. What it found stays in resolved.
  impl_->resolved.askFirst(resolver);
  impl_->ownedProject = openProjectData(impl_->path, impl_->openCode, resolver ? &impl_->resolved : nullptr,
                                        lightWeight, ignoreClip, impl_->openLog);
  impl_->resolved.askFirst(nullptr);
  impl_->project = impl_->ownedProject.get();
  if (!impl_->project) return;

  impl_->toGlobalFromWorld = impl_->project->getToGlobalFromWorldTransform();
  const auto rebuild = [&] {
    return guarded("opening " + PZStringUtils::wstring2String(impl_->path), [&] { impl_->rebuildRecords(); });
  };
  // Building the message for the inner guard can itself throw, outside that guard; the outer one
  // then yields false.
  if (!guarded("opening", false, rebuild)) {
    // A fresh Impl drops the project along with its half-built records, so isOpen answers false.
    impl_.reset(new Impl{.lightWeight = lightWeight, .ignoreClip = ignoreClip, .openCode = PZCode::Failed});
  }
}

// ownedProject stays null, so the caller's model is not destroyed with this object; openCode keeps
// its default, Ok.
IPZData::IPZData(PZProjectData* project) : impl_(new Impl{.project = project, .borrowed = true}) {}

// The body runs before the members are destroyed, so impl_ is still there for this call.
IPZData::~IPZData() { IPZData::setOccluderTargetFactory(nullptr); }

void IPZData::setExternalFileProtocol(IPZFileProtocol* protocol) { Filesystem::externalFileProtocol(protocol); }

PZCode IPZData::getOpenCode() const { return impl_->openCode; }
bool IPZData::isOpen() const { return impl_->project; }
bool IPZData::isLightWeight() const { return impl_->lightWeight; }
bool IPZData::isIgnoreClip() const { return impl_->ignoreClip; }
bool IPZData::nativeV5() const { return impl_->borrowed; }
PZProjectData* IPZData::getWorldObject() const { return impl_->project; }

bool IPZData::triggerUpdateWorld() {
  return isOpen() && guarded("IPZData::triggerUpdateWorld", [&] { impl_->rebuildRecords(); });
}

PZBox IPZData::extents() const { return isOpen() ? impl_->extents : PZBox({-1, -1, -1}, {1, 1, 1}); }

PZBox IPZData::updateExtents() {
  impl_->updateExtents();
  return impl_->extents;
}

const PZTransform& IPZData::getToGlobalFromWorld() const { return impl_->toGlobalFromWorld; }

void IPZData::setToGlobalFromWorld(const PZTransform& transform) {
  if (!isOpen()) return;
  // Must come first, since the call below takes the transform from here.
  impl_->toGlobalFromWorld = transform;
  enableGlobalTransformation(true);
}

void IPZData::enableGlobalTransformation(bool enable) {
  if (!isOpen()) return;
  guarded("IPZData::enableGlobalTransformation", [&] {
    // Only the project receives the identity; impl_ keeps its transform, so enabling again
    // restores it.
    impl_->project->setToGlobalFromWorld(enable ? impl_->toGlobalFromWorld : PZTransform());
    impl_->updateProjectMetadata();
  });
}

// Reads the transform in force, not the remembered one: a translation of (100, 20, 0) gives (-100,
// -20, 0), and zero once the transform is disabled.
PZVector3d IPZData::getGlobalOffSet() const {
  return isOpen() ? -impl_->project->getToGlobalFromWorldTransform().getTranslation() : PZVector3d();
}

char* IPZData::createThumbnailPreview(unsigned int& size) const {
  if (!impl_->ownedProject) return nullptr;
  size = 0;
  return guarded("IPZData::createThumbnailPreview", nullptr, [&]() -> char* {
    const std::vector<unsigned char> image = readPreview(*impl_->project);
    if (image.empty()) return nullptr;
    char* copy = new char[image.size()];
    std::ranges::copy(image, copy);
    size = static_cast<unsigned int>(image.size());
    return copy;
  });
}

// The caller's pointer is nulled before the array is freed, so calling again with it does nothing.
void PZDelBuffer(char*& buffer) { delete[] std::exchange(buffer, nullptr); }
void PZDelBuffer(wchar_t*& buffer) { delete[] std::exchange(buffer, nullptr); }

}  // namespace Kestrava::Quillora::SDK::Interface
