#pragma once

#include <quillora/project/PZProjectData.h>
#include <quillora/sdk/data/IPZFilePathResolver.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Opens a project or a scan by its extension. Null when that fails; `code` tells how it went either way.
std::unique_ptr<PZProjectData> openProjectData(const std::wstring& path, PZCode& code, IPZFilePathResolver* resolver,
                                               bool lightWeight, bool ignoreClip) noexcept;

}  // namespace Kestrava::Quillora::SDK::Interface
