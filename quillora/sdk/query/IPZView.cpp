/*
 * Copies a view's two reductions, and answers for a camera view by handing each question to a
 * `qoCameraView`. That engine view is kept with the host's id in `Impl`, so the public header does
 * not need the engine's type.
 */
#include <quillora/platform/engine/view/qoCameraView.h>
#include <quillora/sdk/query/IPZView.h>

namespace Kestrava::Quillora::SDK::Interface {

IPZView::~IPZView() = default;

// Atomic members rule out a default copy, so each value is loaded and stored by itself, and a
// concurrent change may fall between the two. The copy constructor relies on this operator as
// well.
IPZView& IPZView::operator=(const IPZView& other) {
  SetLODReduction(other.GetLODReduction());
  SetDensityReduction(other.GetDensityReduction());
  return *this;
}

struct PZCameraView::Impl {
  qoCameraView view;
  void* id;
};

PZCameraView::PZCameraView(const PZTransform& modelView, const PZProjection& projection, int viewportWidth,
                           int viewportHeight, float pointSize, void* id)
    : impl_(new Impl{qoCameraView({modelView, projection, viewportWidth, viewportHeight, pointSize}), id}) {}
// Defined here because `std::unique_ptr` needs the complete `Impl` to delete it.
PZCameraView::~PZCameraView() = default;

int PZCameraView::CalcLOD(const double* center, double radius) const {
  return impl_->view.CalcLOD(PZVector3d(center), radius);
}
int PZCameraView::CalcLOD(const double* min, const double* max) const {
  return impl_->view.CalcLOD(PZBox(PZVector3d(min), PZVector3d(max)));
}
void* PZCameraView::GetId() const { return impl_->id; }
void PZCameraView::GetCameraParameters(CameraViewParams& params) const { params = impl_->view.getCamera(); }

const PZTransform& PZCameraView::GetModelViewMatrix() const { return impl_->view.getCamera().modelView; }
const PZProjection& PZCameraView::GetProjectionMatrix() const { return impl_->view.getCamera().projection; }
int PZCameraView::GetViewportWidth() const { return impl_->view.getCamera().viewportWidth; }
int PZCameraView::GetViewportHeight() const { return impl_->view.getCamera().viewportHeight; }
float PZCameraView::GetPointSize() const { return impl_->view.getCamera().pointSize; }

}  // namespace Kestrava::Quillora::SDK::Interface
