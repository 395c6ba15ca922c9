#pragma once

#include <quillora/platform/engine/request/IAttributeFilter.h>
#include <quillora/sdk/points/PZPointAttributes.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Lets the engine ask a host's attribute filter. Without one, every point stays.
class AttributeFilterConverter final : public IAttributeFilter {
 public:
  explicit AttributeFilterConverter(const APZAttributeFilter* filter) : filter_(cloneOf(filter)) {}

  bool isFilteredOut(const VoxelLeafNode* node) const override {
    return filter_ && !filter_->checkPoint(PZPointAttributes(*node));
  }
  IAttributeFilter* clone() const override { return new AttributeFilterConverter(filter_.get()); }
  void free() override { delete this; }
  IAttributeFilter* transformFilter(const PZTransform& transform) const override {
    return new AttributeFilterConverter(transformed(filter_.get(), transform).get());
  }

 private:
  AttributeFilterPtr filter_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
