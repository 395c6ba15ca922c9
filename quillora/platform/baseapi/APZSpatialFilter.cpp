#include <quillora/platform/baseapi/APZSpatialFilter.h>

namespace Kestrava::Quillora::SDK::BaseAPI {

APZSpatialFilter::~APZSpatialFilter() = default;

void APZSpatialFilter::checkPointList(const double* x, const double* y, const double* z, unsigned int count,
                                      FilterResult* results) const {
  for (unsigned int i = 0; i < count; ++i) results[i] = checkPoint(PZVector3d(x[i], y[i], z[i]).data());
}

void APZSpatialFilter::free() { delete this; }

}  // namespace Kestrava::Quillora::SDK::BaseAPI
