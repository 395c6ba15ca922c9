#pragma once

#include <quillora/platform/common/PZBox.h>
#include <quillora/platform/engine/view/CameraViewParams.h>

#include <cstddef>

namespace Kestrava::Quillora::SDK::Engine {

/// A host's test for what is hidden behind other points. Each query makes its own, and calls it from one thread at a
/// time, which may be its worker. Positions are in the frame that points are delivered in.
class QUILLORA_API IOccluderTarget {
 public:
  /// Forgets all occluders; those that are shown now are about to be added. `device` is what the factory's
  /// `createDevice` returned.
  virtual void initialize(void* device) = 0;

  /// Coarse points, each standing for a cube with an edge of `size` metres.
  virtual void addOccluders(const PZVector3d* points, size_t count, double size) = 0;

  /// True leaves the points inside `box` out of that camera's view.
  virtual bool isOccluded(const PZBox& box, const CameraViewParams& camera) = 0;

  /// The query is done with the target.
  virtual void release() = 0;

 protected:
  ~IOccluderTarget() = default;
};

/// The host keeps it alive while it is set, and does not replace it while a query culls with occluders.
class QUILLORA_API IOccluderTargetFactory {
 public:
  /// Called when the factory is set on an `IPZData`, on that thread. Null leaves occlusion culling off.
  virtual void* createDevice() = 0;

  /// Called when a query turns occlusion culling on. The query frees the target by its `release`; null refuses.
  virtual IOccluderTarget* createTarget() = 0;

  /// Called when another factory, or none, is set in this one's place, and when the `IPZData` is destroyed.
  virtual void releaseDevice() = 0;

 protected:
  ~IOccluderTargetFactory() = default;
};

}  // namespace Kestrava::Quillora::SDK::Engine
