#pragma once

#include <quillora/project/viewstate/ViewState.h>
#include <quillora/project/viewstate/ViewStateRecords.h>

namespace Kestrava::Brimvale::Project {

class CpzpViewState;

/// A view through a camera. It keeps the coordinates that it was read with and one placement, so that moving it again
/// and again loses no precision.
class ViewState3D final : public ViewState {
 public:
  ViewState3D* clone() const override { return new ViewState3D(*this); }

  /// Replaces the placement.
  void transformBy(const PZTransform& placement) override { placement_ = placement; }

  void readFrom(const ViewStateRecord& record);

  /// Writes the coordinates as they were read.
  void writeTo(CpzpViewState* element) const;

  const ViewContent& getContent() const { return content_; }

  /// From the coordinates of the content to the host's frame.
  const PZTransform& getPlacement() const { return placement_; }

  /// Both are in the host's frame. There is one plane through the first three corners of each face, and none unless
  /// the box is whole.
  LookAt getCamera() const;
  std::vector<PZPlane> getLimitBoxPlanes() const;

 private:
  ViewContent content_;
  PZTransform placement_;
};

}  // namespace Kestrava::Brimvale::Project
