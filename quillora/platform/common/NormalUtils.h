#pragma once

#include <quillora/platform/common/PZVector.h>

/// The table of unit normals that a point's 14-bit normal index names. Scan files rely on it, so it never changes.
/// It holds the six axis directions exactly, entry 0 is (0, 0, 1), and no direction is 1.3 degrees from an entry.
namespace Kestrava::Brimvale::Common::NormalUtils {

constexpr unsigned TableSize = 1 << 14;

/// Three floats for each entry.
QUILLORA_API const float* getNormals();

inline PZVector3f normalForIndex(unsigned index) { return PZVector3f(getNormals() + size_t{3} * (index % TableSize)); }

/// The entry nearest to the direction of `normal`; 0 when it has none.
QUILLORA_API unsigned indexForNormal(const PZVector3f& normal);

}  // namespace Kestrava::Brimvale::Common::NormalUtils
