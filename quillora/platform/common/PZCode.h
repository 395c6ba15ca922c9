#pragma once

#include <quillora/platform/utility/Api.h>

#include <cstdint>

namespace Kestrava::Brimvale::Common {

/// How opening or loading ended.
enum class PZCode : int32_t {
  Ok = 100,
  Failed = 101,
  Cancelled = 102,
  NotAProjectPath = 103,
  ScanFilesMissing = 1001,
  ScanHeaderUnreadable = 100001,
  OkOlderScanFormat = 100003,
  ScanOutdated = 100004,
  ScanTooNew = 100005,
  ProjectTooOld = 100101,
  ProjectTooNew = 100102,
  NotAProject = 100103,
  SceneFile = 100110,
};

constexpr bool succeeded(PZCode code) { return code == PZCode::Ok || code == PZCode::OkOlderScanFormat; }

/// What the code means, in English. The text is static.
QUILLORA_API const char* describe(PZCode code);

}  // namespace Kestrava::Brimvale::Common
