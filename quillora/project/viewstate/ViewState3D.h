#pragma once

#include <quillora/project/viewstate/ViewState.h>
#include <quillora/project/viewstate/ViewStateRecords.h>

#include <memory>
#include <unordered_set>

namespace Kestrava::Brimvale::Project {

class CpzpViewState;

/// Whether a view shows the scan or the region whose id is `*id`. A site may have a hundred views of thousands of
/// scans, so the ids lie once in a table that the views read together share.
struct ViewStatus {
  const std::wstring* id = nullptr;
  bool visible = true;

  bool operator==(const ViewStatus& other) const = default;
};

/// The ids of the statuses of the views that were read together.
using StatusIds = std::unordered_set<std::wstring>;

/// A view through a camera. It keeps the coordinates that it was read with and one placement, so that moving it again
/// and again loses no precision.
class ViewState3D final : public ViewState {
 public:
  ViewState3D* clone() const override { return new ViewState3D(*this); }

  /// Replaces the placement.
  void transformBy(const PZTransform& placement) override { placement_ = placement; }

  /// The content's statuses go into `ids`, which the state then shares.
  void readFrom(const ViewStateRecord& record, std::shared_ptr<StatusIds> ids = std::make_shared<StatusIds>());

  /// Writes the coordinates as they were read.
  void writeTo(CpzpViewState* element) const;

  /// All but the statuses, which are those below.
  const ViewContent& getContent() const { return content_; }
  const std::vector<ViewStatus>& getRegionStatuses() const { return regions_; }
  const std::vector<ViewStatus>& getScanStatuses() const { return scans_; }

  /// Where the ids of the statuses lie.
  const std::shared_ptr<StatusIds>& getStatusIds() const { return ids_; }

  /// From the coordinates of the content to the host's frame.
  const PZTransform& getPlacement() const { return placement_; }

  /// Both are in the host's frame. There is one plane through the first three corners of each face, and none unless
  /// the box is whole.
  LookAt getCamera() const;
  std::vector<PZPlane> getLimitBoxPlanes() const;

 private:
  ViewContent content_;
  PZTransform placement_;
  std::shared_ptr<StatusIds> ids_;
  std::vector<ViewStatus> regions_, scans_;
};

}  // namespace Kestrava::Brimvale::Project
