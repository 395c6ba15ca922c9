#pragma once

#include <quillora/platform/common/PZTransform.h>
#include <quillora/platform/common/PZUUID.h>

#include <vector>

namespace Kestrava::Brimvale::Project {

/// A saved view of a project: a 3D view through a camera, or a 2.5D view out of one scan. It takes no locks.
class QUILLORA_API ViewState {
 public:
  virtual ~ViewState() = default;

  /// A copy of the same kind, made with `new`; the caller owns it.
  virtual ViewState* clone() const = 0;

  /// Follows a change of the project's placement, the transform from project coordinates to the host's frame.
  virtual void transformBy(const PZTransform& transform) = 0;

  /// What the manager finds the view by; the file's own text, not necessarily unique.
  std::wstring id;

  /// The name to show.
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
