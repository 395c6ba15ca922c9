#include <quillora/platform/common/PZCode.h>

namespace Kestrava::Brimvale::Common {

const char* describe(PZCode code) {
  switch (code) {
    case PZCode::Ok:
      return "success";
    case PZCode::Failed:
      return "the operation failed";
    case PZCode::Cancelled:
      return "cancelled by the path resolver";
    case PZCode::NotAProjectPath:
      return "the path does not name a project file";
    case PZCode::ScanFilesMissing:
      return "scan files are missing";
    case PZCode::ScanHeaderUnreadable:
      return "a scan file is damaged or is no scan file";
    case PZCode::OkOlderScanFormat:
      return "success, with a scan file of the older format";
    case PZCode::ScanOutdated:
      return "a scan file's format is outdated";
    case PZCode::ScanTooNew:
      return "a scan file's format is too new";
    case PZCode::ProjectTooOld:
      return "the project is too old";
    case PZCode::ProjectTooNew:
      return "the project is too new";
    case PZCode::NotAProject:
      return "the file is neither a project nor a scene file";
    case PZCode::SceneFile:
      return "the file is a scene file, not a project";
  }
  return "unknown code";
}

}  // namespace Kestrava::Brimvale::Common
