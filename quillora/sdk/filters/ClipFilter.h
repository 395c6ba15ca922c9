#pragma once

#include <quillora/platform/engine/selection/SelectionRecords.h>
#include <quillora/sdk/filters/CombinedSpatialFilters.h>

namespace Kestrava::Quillora::SDK::Interface {

/// The intersection of what each volume of each clip node keeps, moved by `placement`.
std::unique_ptr<PZMultiSpatialFilter> makeClipFilter(const ClipManagerNode& clips, const PZTransform& placement);

}  // namespace Kestrava::Quillora::SDK::Interface
