#pragma once

#include <quillora/platform/common/PZCode.h>

namespace Kestrava::Quillora::SDK::Interface {

/// How a host finds scan files that have moved. When one is missing, it is asked about every scan of the project.
class QUILLORA_API IPZFilePathResolver {
 public:
  /// `PZCode::Ok` with a text in `newPath` points a missing scan there, when that file holds the scan; the text stays
  /// the resolver's and is copied at once.
  /// `PZCode::Cancelled` ends the opening. Any other answer leaves the scan as it is.
  virtual PZCode resolvePath(const wchar_t* projectPath, const wchar_t* filePath, wchar_t*& newPath) = 0;

 protected:
  ~IPZFilePathResolver() = default;
};

}  // namespace Kestrava::Quillora::SDK::Interface
