#pragma once

#include <quillora/platform/common/PZTransform.h>
#include <quillora/platform/engine/storage/PointRecords.h>

namespace Kestrava::Quillora::SDK::Engine {

/// Takes the records of one container to their positions, with one affine map.
class PositionDecoder {
 public:
  /// `transform` starts from the scan's frame, in which `corner` is the container's minimum corner.
  PositionDecoder(const PZTransform& transform, const PZVector3d& corner)
      : map_(transform * PZTransform(PZRotationMatrix::fromScale({Millimetre, Millimetre, Millimetre}), corner)) {}

  /// From a record's millimetres.
  const PZTransform& getMap() const { return map_; }

  template <class Record>
  PZVector3d operator()(const Record& point) const {
    return map_ * point.template getMillimetres<double>();
  }

 private:
  PZTransform map_;
};

}  // namespace Kestrava::Quillora::SDK::Engine
