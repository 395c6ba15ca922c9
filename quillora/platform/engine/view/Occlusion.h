#pragma once

#include <quillora/platform/engine/view/Crop.h>
#include <quillora/platform/engine/view/IOccluderTarget.h>

namespace Kestrava::Quillora::SDK::Engine {

/// A query's use of a host's occluder target, which it releases in the end.
class Occlusion {
 public:
  Occlusion(IOccluderTarget& target, void* device) : target_(target), device_(device) {}
  Occlusion(const Occlusion&) = delete;
  Occlusion& operator=(const Occlusion&) = delete;
  ~Occlusion() { target_.release(); }

  /// The target, holding the coarse points that `crop` shows: what is hidden must not hide anything else.
  IOccluderTarget& buildOccluders(const std::shared_ptr<const Crop>& crop);

 private:
  void addOccluders(const ScanCrop& scan);

  IOccluderTarget& target_;
  void* device_;
  std::shared_ptr<const Crop> builtFor_;
};

}  // namespace Kestrava::Quillora::SDK::Engine
