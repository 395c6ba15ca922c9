#pragma once

#include <quillora/platform/baseapi/FilterPtr.h>
#include <quillora/platform/common/PZTransform.h>

namespace Kestrava::Quillora::SDK::BaseAPI {

/// The point that an attribute filter is asked about. It lives for that one call.
class QUILLORA_API IPZPointAttributes {
 public:
  virtual ~IPZPointAttributes() = default;

  /// Red in the lowest byte, then green, blue and the intensity. Also stored in `*color`, unless that is null.
  virtual unsigned int GetColor(unsigned int* color) const = 0;
  virtual unsigned char GetIntensity() const = 0;

  /// Three floats, in the frame of the filter that asks.
  virtual void GetNormal(float* normal) const = 0;

  /// 0 in a terrestrial scan.
  virtual unsigned char GetLidarClassification() const = 0;
};

/// Decides by its attributes whether a point is kept. Whoever receives a filter keeps a clone, never the object itself.
/// Its tests may run on a query's worker thread and on the calling thread at once, so they must only read.
class QUILLORA_API APZAttributeFilter {
 public:
  virtual ~APZAttributeFilter();

  /// True keeps the point.
  virtual bool checkPoint(const IPZPointAttributes& point) const = 0;

  virtual APZAttributeFilter* clone() const = 0;

  /// A new filter for points that have been moved by `transform`.
  virtual APZAttributeFilter* transformFilter(const PZTransform& transform) const = 0;

  /// Destroys what `clone` or `transformFilter` returned.
  virtual void free();
};

using AttributeFilterPtr = FilterPtr<APZAttributeFilter>;

}  // namespace Kestrava::Quillora::SDK::BaseAPI
