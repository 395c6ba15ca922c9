#pragma once

#include <quillora/platform/baseapi/FilterPtr.h>
#include <quillora/platform/common/PZTransform.h>

#include <cstdint>

namespace Kestrava::Quillora::SDK::Engine {

/// The attributes of a point of either kind.
class VoxelLeafNode {
 public:
  template <class Record>
  explicit VoxelLeafNode(const Record& point)
      : rgba_(point.getRGBA()), normalIndex_(point.getNormalIndex()), classification_(point.getLidarClassification()) {}

  uint32_t getRGBA() const { return rgba_; }
  unsigned getNormalIndex() const { return normalIndex_; }
  uint8_t getLidarClassification() const { return classification_; }

 private:
  uint32_t rgba_;
  unsigned normalIndex_;
  uint8_t classification_;
};

/// How a request filters by attributes. What `clone` and `transformFilter` return is destroyed with `free`.
class IAttributeFilter {
 public:
  virtual ~IAttributeFilter() = default;
  virtual bool isFilteredOut(const VoxelLeafNode* node) const = 0;
  virtual IAttributeFilter* clone() const = 0;
  virtual void free() = 0;
  virtual IAttributeFilter* transformFilter(const PZTransform& transform) const = 0;
};

}  // namespace Kestrava::Quillora::SDK::Engine
