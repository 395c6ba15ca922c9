/*
 * Maps host coordinates to the picture: the modelView turns them into the camera's axes and puts
 * the centre at (0, 0, -distance).
 */
#include <quillora/platform/engine/scene/qoQuendaCamera.h>

namespace Kestrava::Quillora::SDK::Engine {

PZProjection qoQuendaCamera::getViewProjection() const {
  const PZRotationMatrix toCamera = settings_.orientation.toRotationMatrix().transpose();
  const PZTransform modelView(toCamera, -(toCamera * settings_.center) - PZVector3d(0, 0, settings_.distance));

  const double radians = Math::toRadians(settings_.fieldOfView);
  const double aspect = static_cast<double>(getCameraWidth()) / getCameraHeight();
  if (!settings_.orthographic) {
    return PZProjection::perspective(radians, aspect, settings_.nearPlane, settings_.farPlane) * modelView;
  }
  // The height that perspective would show at the centre: a distance of 10 and 90 degrees give 2 *
  // 10 * tan(45°) = 20.
  const double height = 2 * settings_.distance * std::tan(radians / 2);
  return PZProjection::orthographic(height * aspect, height, settings_.nearPlane, settings_.farPlane) * modelView;
}

}  // namespace Kestrava::Quillora::SDK::Engine
