#pragma once

#include <quillora/platform/common/PZTransform.h>
#include <quillora/platform/common/PZUUID.h>

#include <vector>

namespace Kestrava::Brimvale::Project {

/// A saved view of a project.
class QUILLORA_API ViewState {
 public:
  virtual ~ViewState() = default;

  /// The caller owns the copy.
  virtual ViewState* clone() const = 0;

  virtual void transformBy(const PZTransform& transform) = 0;

  std::wstring id;
  std::wstring title;

  /// The annotations that the view shows.
  std::vector<PZUUID> annotationIds;

  /// Whether saving includes the view.
  bool persists = true;

 protected:
  ViewState() = default;
  ViewState(const ViewState&) = default;
  ViewState& operator=(const ViewState&) = default;
};

}  // namespace Kestrava::Brimvale::Project
