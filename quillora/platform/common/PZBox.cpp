#include <quillora/platform/common/PZBox.h>

namespace Kestrava::Brimvale::Common {

std::array<PZVector3d, 8> PZBox::getCorners() const {
  std::array<PZVector3d, 8> corners;
  for (int i = 0; i < 8; ++i) corners[i] = {(i & 1 ? max_ : min_).x, (i & 2 ? max_ : min_).y, (i & 4 ? max_ : min_).z};
  return corners;
}

void PZBox::updateBounds(const PZBox& box) {
  if (box.isEmpty()) return;
  updateBounds(box.min_);
  updateBounds(box.max_);
}

PZBox PZBox::getTransformed(const PZTransform& transform) const {
  PZBox box;
  if (isEmpty()) return box;
  for (const PZVector3d& corner : getCorners()) box.updateBounds(transform * corner);
  return box;
}

}  // namespace Kestrava::Brimvale::Common
