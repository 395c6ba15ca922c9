#include <quillora/platform/common/PZPlane.h>

namespace Kestrava::Brimvale::Common {

void PZPlane::transform(const PZTransform& transform) {
  const PZVector3d normal = transform.getNormalMatrix() * normal_;
  const double rescale = normal.length() > 0 ? normal_.length() / normal.length() : 1;
  distance_ = (distance_ - normal.dot(transform.getTranslation())) * rescale;
  normal_ = normal * rescale;
}

}  // namespace Kestrava::Brimvale::Common
