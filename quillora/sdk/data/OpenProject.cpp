#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/sdk/data/OpenProject.h>

namespace Kestrava::Quillora::SDK::Interface {

std::unique_ptr<PZProjectData> openProjectData(const std::wstring& path, PZCode& code, IPZFilePathResolver*,
                                               bool lightWeight, bool ignoreClip) noexcept {
  std::unique_ptr<PZProjectData> project;
  code = guarded("opening", PZCode::Failed, [&] {
    project = std::make_unique<PZProjectData>();
    project->getPointCloudProject().setLightWeight(lightWeight);
    project->getPointCloudProject().setIgnoreClip(ignoreClip);

    PZCode result = PZCode::Failed;
    if (Filesystem::exists(path)) project->openScanFile(path, result);
    return result;
  });
  return succeeded(code) ? std::move(project) : nullptr;
}

}  // namespace Kestrava::Quillora::SDK::Interface
