#pragma once

#include <quillora/platform/common/PZVector.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Kestrava::Brimvale::Common {

struct PZIndexedTriangleMesh {
  /// Indices into the positions. They are kept as a file gave them, so check them before use.
  using Triangle = std::array<int64_t, 3>;

  std::vector<PZVector3d> positions;
  std::vector<PZVector3d> normals;
  std::vector<Triangle> triangles;
};

}  // namespace Kestrava::Brimvale::Common
