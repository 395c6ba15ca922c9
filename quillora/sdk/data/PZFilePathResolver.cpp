#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/sdk/data/PZFilePathResolver.h>

namespace Kestrava::Quillora::SDK::Interface {

PZCode PZFilePathResolver::resolvePath(const wchar_t* projectPath, const wchar_t* filePath, wchar_t*& newPath) {
  return guarded("PZFilePathResolver::resolvePath", PZCode::Failed, [&] {
    thread_local std::wstring found;
    std::vector<std::wstring> folders;
    if (projectPath) folders.push_back(Filesystem::parentPath(projectPath));
    if (!filePath || !Filesystem::findFirstExisting(found, filePath, folders)) return PZCode::ScanFilesMissing;
    newPath = found.data();
    return PZCode::Ok;
  });
}

}  // namespace Kestrava::Quillora::SDK::Interface
