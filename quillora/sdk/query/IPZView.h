#pragma once

#include <quillora/platform/engine/view/CameraViewParams.h>

#include <atomic>
#include <memory>

namespace Kestrava::Quillora::SDK::Interface {

/// Tells a query how much detail each part of space needs. The host keeps a view alive until it has removed or replaced
/// it. A query asks it while culling, possibly on its worker thread; it must not call the query back.
///
/// A container is seen when the box around its points gets a level above 0, and its level is the one that the sphere
/// around its cube gets. Level l gives one point for each cell of a 2^l grid over that cube.
class QUILLORA_API IPZView {
 public:
  IPZView() = default;
  IPZView(const IPZView& other) { *this = other; }
  IPZView& operator=(const IPZView& other);
  virtual ~IPZView();

  /// Three doubles for each point, in the frame that points are delivered in.
  virtual int CalcLOD(const double* center, double radius) const = 0;
  virtual int CalcLOD(const double* min, const double* max) const = 0;

  /// The host's name for the view, which notifications carry. It is read when the view is added.
  virtual void* GetId() const = 0;

  virtual bool HasCameraParameters() const { return false; }
  virtual void GetCameraParameters(CameraViewParams& /*params*/) const {}

  /// A fill lowers every level by the larger of the two reductions. The point budget sets the second before each fill.
  unsigned short GetLODReduction() const { return lodReduction_; }
  void SetLODReduction(unsigned short reduction) { lodReduction_ = reduction; }
  unsigned short GetDensityReduction() const { return densityReduction_; }
  void SetDensityReduction(unsigned short reduction) { densityReduction_ = reduction; }

 private:
  std::atomic<unsigned short> lodReduction_ = 0;
  std::atomic<unsigned short> densityReduction_ = 0;
};

/// Asks for the detail at which points of `pointSize` pixels leave no holes, in perspective or orthographic. To move
/// the camera, replace the view.
class QUILLORA_API PZCameraView : public IPZView {
 public:
  PZCameraView(const PZTransform& modelView, const PZProjection& projection, int viewportWidth, int viewportHeight,
               float pointSize, void* id);
  ~PZCameraView() override;

  int CalcLOD(const double* center, double radius) const override;
  int CalcLOD(const double* min, const double* max) const override;
  void* GetId() const override;
  bool HasCameraParameters() const override { return true; }
  void GetCameraParameters(CameraViewParams& params) const override;

  const PZTransform& GetModelViewMatrix() const;
  const PZProjection& GetProjectionMatrix() const;
  int GetViewportWidth() const;
  int GetViewportHeight() const;
  float GetPointSize() const;

 private:
  struct QUILLORA_INTERNAL Impl;
  std::unique_ptr<Impl> impl_;
};

/// Asks for one level everywhere.
class QUILLORA_API PZUniformView : public IPZView {
 public:
  PZUniformView(int level, void* id) : level_(level), id_(id) {}

  int CalcLOD(const double* /*center*/, double /*radius*/) const override { return level_; }
  int CalcLOD(const double* /*min*/, const double* /*max*/) const override { return level_; }
  void* GetId() const override { return id_; }

 private:
  int level_;
  void* id_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
