#pragma once

#include <quillora/platform/utility/Api.h>

namespace Kestrava::Brimvale::Project {

/// What scene nodes and annotations have in common.
class PZVisibleItem {
 public:
  virtual ~PZVisibleItem() = default;
  virtual bool isVisible() const = 0;
  virtual void setVisible(bool visible) = 0;
};

}  // namespace Kestrava::Brimvale::Project
