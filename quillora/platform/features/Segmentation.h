#pragma once

#include <quillora/platform/features/Patches.h>

namespace Kestrava::Brimvale::DataFit {

/// Groups points that are joined by short steps. A step is short up to about six times the usual distance between
/// neighbours, and always up to about a centimetre. Each segment is ascending, and they come by their first points.
std::vector<Indices> segmentPoints(std::span<const PZVector3d> points);

}  // namespace Kestrava::Brimvale::DataFit
