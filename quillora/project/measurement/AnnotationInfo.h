#pragma once

#include <quillora/platform/common/PZUUID.h>
#include <quillora/platform/common/PZVector.h>

#include <string>
#include <vector>

namespace Kestrava::Brimvale::Annotation {

/// What describes a measurement or a markup. A new one has a fresh id.
struct AnnotationInfo {
  PZUUID id;
  std::wstring title;  ///< Also the text that a label or a note shows.
  std::wstring description;
  std::wstring auxiliaryText;  ///< Never saved.
  PZVector3d sourcePoint;
  std::vector<PZUUID> attachmentIds;
  std::vector<PZUUID> tagIds;
  bool enabled = true;  ///< Never saved.

  bool operator==(const AnnotationInfo&) const = default;
};

}  // namespace Kestrava::Brimvale::Annotation
