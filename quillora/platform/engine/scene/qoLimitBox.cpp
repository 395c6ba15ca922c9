/*
 * Keeps a box as six planes that face inwards, together with its bounds, and tests points against
 * both in the box's own frame. Both ways of filling it go through `setFaces`.
 */
#include <quillora/platform/engine/scene/qoLimitBox.h>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

/// Metres, so that rounding does not push a point on a face out of the box.
constexpr double FaceThickness = 1e-6;

// Each pair of faces splits the corners by one bit of their index, and each row goes round its
// face.
constexpr int CornersOfFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                      {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};

}  // namespace

qoLimitBox::qoLimitBox(const PZBox& box) {
  const auto corners = box.getCorners();
  std::array<FaceNode, 6> faces;
  for (size_t face = 0; face < faces.size(); ++face) {
    std::ranges::transform(CornersOfFaces[face], faces[face].corners.begin(),
                           [&](int i) { return PZVector3f(corners[i]); });
  }
  setFaces(faces);
  // Until it is shown, the box limits nothing and `pointInBox` accepts every point.
  setVisible(false);
}

void qoLimitBox::onLoad(const LimitBoxNode& node) {
  setFaces(node.faces);
  setVisible(node.visible);
  setNodeName(node.nodeName);
  firstTime_ = node.firstTime;
}

void qoLimitBox::setFaces(const std::array<FaceNode, 6>& faces) {
  PZBox bounds;
  for (const FaceNode& face : faces) {
    for (const PZVector3f& corner : face.corners) bounds.updateBounds(PZVector3d(corner));
  }
  // The planes below are turned by the centre of these bounds, which must therefore be complete
  // first.
  setBoundingBox(bounds);

  std::ranges::transform(faces, planes_.begin(), [&](const FaceNode& face) {
    const PZVector3d a(face.corners[0]), b(face.corners[1]), c(face.corners[2]);
    const PZPlane plane(a, b, c);
    // Swapping two corners reverses the plane, so the inside is positive whichever way round a
    // loaded face lists its corners.
    return plane.valueAt(bounds.getCenter()) < 0 ? PZPlane(a, c, b) : plane;
  });
}

bool qoLimitBox::pointInBox(const PZVector3d& point) const {
  if (!isVisible()) return true;
  const PZVector3d local = getTransform().getInverse() * point;
  // The bounds hold a box that is flat, whose planes do not enclose it.
  return getBoundingBox().distanceTo(local) <= FaceThickness &&
         std::ranges::all_of(planes_, [&](const PZPlane& plane) { return plane.valueAt(local) >= -FaceThickness; });
}

}  // namespace Kestrava::Quillora::SDK::Engine
