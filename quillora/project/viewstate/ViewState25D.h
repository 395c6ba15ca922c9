#pragma once

#include <quillora/project/viewstate/ViewState.h>
#include <quillora/project/viewstate/ViewStateRecords.h>

namespace Kestrava::Brimvale::Project {

class CpzpViewState25D;

/// A view out of one scan.
class ViewState25D final : public ViewState {
 public:
  ViewState25D* clone() const override { return new ViewState25D(*this); }

  /// Turns the direction.
  void transformBy(const PZTransform& transform) override { direction = transform.rotateOnly(direction); }

  void readFrom(const ViewState25DRecord& record);
  void writeTo(CpzpViewState25D* element) const;

  /// After reading, a unit vector or zero.
  PZVector3d direction;

  /// Radians.
  float fieldOfView = 0;
  PZUUID scanId;
  int32_t colorMode = 0;
};

}  // namespace Kestrava::Brimvale::Project
