#include <quillora/platform/common/NormalUtils.h>

#include <array>

namespace Kestrava::Brimvale::Common::NormalUtils {
namespace {

// The sphere is projected onto an octahedron and unfolded into a square, with a grid of 127 × 127 nodes on it. A
// node's coordinates run from -63 to 63 and make up its index as two signed 7-bit numbers.
constexpr int Reach = 63;
constexpr int BitsPerAxis = 7;
constexpr unsigned AxisMask = (1u << BitsPerAxis) - 1;
static_assert(TableSize == 1u << 2 * BitsPerAxis);

unsigned indexOfNode(int u, int v) { return (u & AxisMask) | (v & AxisMask) << BitsPerAxis; }

/// Takes the lower half of the octahedron to the corners of the square, and back.
PZVector2d fold(const PZVector2d& p) {
  return {std::copysign(Reach - std::abs(p.y), p.x), std::copysign(Reach - std::abs(p.x), p.y)};
}

PZVector3f normalOfNode(int u, int v) {
  const double height = Reach - std::abs(u) - std::abs(v);
  const PZVector2d p = height < 0 ? fold(PZVector2d(u, v)) : PZVector2d(u, v);
  return PZVector3f(PZVector3d(p.x, p.y, height).normalized());
}

struct Table {
  Table() {
    for (int u = -Reach - 1; u <= Reach; ++u) {
      for (int v = -Reach - 1; v <= Reach; ++v) {
        const PZVector3f normal = normalOfNode(std::max(u, -Reach), std::max(v, -Reach));
        for (int axis = 0; axis < 3; ++axis) values[3 * indexOfNode(u, v) + axis] = normal[axis];
      }
    }
  }
  std::array<float, size_t{3} * TableSize> values{};
};

}  // namespace

const float* getNormals() {
  static const Table table;
  return table.values.data();
}

unsigned indexForNormal(const PZVector3f& normal) {
  const PZVector3d n(normal);
  const double size = std::abs(n.x) + std::abs(n.y) + std::abs(n.z);
  if (!(size > 0) || !std::isfinite(size)) return 0;

  PZVector2d p = PZVector2d(n.x, n.y) * (Reach / size);
  if (n.z < 0) p = fold(p);
  const auto cellOf = [](double t) { return std::clamp(static_cast<int>(std::floor(t)), -Reach, Reach - 1); };
  const int u = cellOf(p.x), v = cellOf(p.y);

  const PZVector3d unit = n.normalized();
  unsigned nearest = 0;
  double nearestGap = INFINITY;
  for (const unsigned index :
       {indexOfNode(u, v), indexOfNode(u + 1, v), indexOfNode(u, v + 1), indexOfNode(u + 1, v + 1)}) {
    const double gap = (PZVector3d(normalForIndex(index)) - unit).lengthSquared();
    if (gap < nearestGap) {
      nearest = index;
      nearestGap = gap;
    }
  }
  return nearest;
}

}  // namespace Kestrava::Brimvale::Common::NormalUtils
