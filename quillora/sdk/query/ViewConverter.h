#pragma once

#include <quillora/platform/engine/view/qoView.h>
#include <quillora/sdk/query/IPZView.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Lets the engine ask a host's view.
class ViewConverter final : public qoView {
 public:
  ViewConverter(IPZView* view, uint64_t slot) : view(view), id(view->GetId()), slot(slot) {}

  int CalcLOD(const PZVector3d& center, double radius) const override { return view->CalcLOD(center.data(), radius); }
  int CalcLOD(const PZBox& box) const override { return view->CalcLOD(box.getMin().data(), box.getMax().data()); }

  std::optional<CameraViewParams> GetCameraParameters() const override {
    if (!view->HasCameraParameters()) return std::nullopt;
    CameraViewParams camera;
    view->GetCameraParameters(camera);
    return camera;
  }

  int GetReduction() const { return std::max(view->GetLODReduction(), view->GetDensityReduction()); }

  IPZView* view;
  void* id;

  /// Names the view's records in a cull's list. A replacement inherits it, and shows the old points until the next
  /// cull.
  uint64_t slot;

  /// Whether it has been added or replaced since the last cull.
  bool isPending = true;
};

}  // namespace Kestrava::Quillora::SDK::Interface
