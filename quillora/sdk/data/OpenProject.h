#pragma once

#include <quillora/project/PZProjectData.h>
#include <quillora/sdk/data/IPZFilePathResolver.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Opens a project or a scan by its extension. Null when that fails; `code` tells how it went either way. What it logs
/// goes through `log`, so that opening the same file again for a query repeats no line.
std::unique_ptr<PZProjectData> openProjectData(const std::wstring& path, PZCode& code, IPZFilePathResolver* resolver,
                                               bool lightWeight, bool ignoreClip, RepeatedFailures& log) noexcept;

}  // namespace Kestrava::Quillora::SDK::Interface
