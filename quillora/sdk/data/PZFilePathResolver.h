#pragma once

#include <quillora/sdk/data/IPZFilePathResolver.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Looks for a scan where its path says and in the project's folder. Any number of threads may share one.
class QUILLORA_API PZFilePathResolver : public IPZFilePathResolver {
 public:
  virtual ~PZFilePathResolver() = default;

  /// `PZCode::ScanFilesMissing`, and `newPath` as it was, when there is no such file. The text that it hands back is
  /// the library's, and lasts until the same thread asks again.
  PZCode resolvePath(const wchar_t* projectPath, const wchar_t* filePath, wchar_t*& newPath) override;
};

}  // namespace Kestrava::Quillora::SDK::Interface
