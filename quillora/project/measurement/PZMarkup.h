#pragma once

#include <quillora/project/measurement/MeasurementRecords.h>
#include <quillora/project/measurement/PZAnnotation.h>

namespace Kestrava::Brimvale::Project {

/// A small mesh that belongs to a scan. The library reads markups, and neither draws nor saves them.
class PZMarkup final : public PZAnnotation {
 public:
  /// The record's mesh is appended to what is there.
  void loadFromRecord(const MarkupRecord& record);

  AnnotationType getType() const override { return AnnotationTypeMarkup; }
  bool isVisible() const override { return visible_; }
  void setVisible(bool visible) override { visible_ = visible; }

  const PZUUID& getScanId() const { return scanId_; }
  bool getStyle() const { return style_; }
  const PZVector4f& getFillColor() const { return fillColor_; }
  const PZIndexedTriangleMesh& getMesh() const { return mesh_; }

 private:
  PZUUID scanId_ = PZUUID::nil();
  bool style_ = false;
  PZVector4f fillColor_;
  PZIndexedTriangleMesh mesh_;
  bool visible_ = true;
};

}  // namespace Kestrava::Brimvale::Project
