#pragma once

#include <quillora/platform/engine/selection/SelectionRecords.h>

namespace Kestrava::Brimvale::Project {

class CpzpClipSet;

/// Writes clips into an empty element, so that `buildClipSet` gives them back.
void writeClipSet(const ClipManagerNode& clips, CpzpClipSet& element);

}  // namespace Kestrava::Brimvale::Project
