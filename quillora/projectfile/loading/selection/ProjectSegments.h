#pragma once

#include <quillora/platform/engine/selection/SelectionRecords.h>

namespace Kestrava::Brimvale::Project {

class CpzpPointCloudSegmentList;

/// Reads the layers, the delete region and the clips; none of them for null. A missing child takes its default, and a
/// selection whose geometry is missing or damaged is dropped.
PointCloudSegmentsNode readSegments(const CpzpPointCloudSegmentList* element);

}  // namespace Kestrava::Brimvale::Project
