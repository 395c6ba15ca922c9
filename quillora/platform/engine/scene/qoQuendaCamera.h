#pragma once

#include <quillora/platform/common/PZQuaternion.h>
#include <quillora/platform/engine/scene/qoCamera.h>

#include <cstdint>
#include <string>

namespace Kestrava::Quillora::SDK::Engine {

/// A camera as a project file holds it. A field that the file leaves out keeps the value given here.
struct CameraNode {
  PZQuaternion orientation;  ///< Turns the camera's axes into the host's. The camera looks down its −z axis.
  PZVector3d center;
  double distance = 1;
  bool orthographic = false;
  bool visible = true;
  std::wstring name = L"qoArcBallCamera";
  double nearPlane = 0.01;
  double farPlane = 1000;
  double fieldOfView = 45;  ///< Degrees from the bottom of the picture to its top.
  int32_t upAxis = 0;

  bool operator==(const CameraNode&) const = default;
};

struct ActiveViewportNode {
  CameraNode camera;
};

/// A camera that looks at a centre from some distance. When orthographic, it shows as much around the centre as it
/// would in perspective.
class qoQuendaCamera final : public qoCamera {
 public:
  void onLoad(const CameraNode& node) { settings_ = node; }
  const CameraNode& getSettings() const { return settings_; }

  void setNearPlane(double metres) { settings_.nearPlane = metres; }
  void setFarPlane(double metres) { settings_.farPlane = metres; }

  PZProjection getViewProjection() const override;

 private:
  CameraNode settings_;
};

}  // namespace Kestrava::Quillora::SDK::Engine
