#pragma once

// What the records mean, as volumes in project coordinates.

#include <quillora/platform/engine/selection/SelectionRecords.h>

namespace Kestrava::Quillora::SDK::Engine {

/// A union of convex parts, each the points at which none of its planes is negative.
using PlaneSets = std::vector<std::vector<PZPlane>>;

/// The inside of a clip node's volume, before its paired planes cut it.
PlaneSets planeSetsOf(const GeometryVolumeFilterNode& filter);

/// What a clip set keeps. A node takes no part in the scans that it does not list.
Volume keptBy(const ClipManagerNode& clips);

Volume selectedBy(const OperationTreeIntermNode& tree);

}  // namespace Kestrava::Quillora::SDK::Engine
