/*
 * Gives measurements, labels and markups one block of descriptive data behind plain accessors, and
 * has the concrete classes report their type.
 */
#pragma once

#include <quillora/platform/engine/scene/PZVisibleItem.h>
#include <quillora/project/measurement/AnnotationInfo.h>

namespace Kestrava::Brimvale::Annotation {

// The values are explicit and skip 4, so a new entry shifts none of the others.
enum AnnotationType : int {
  AnnotationTypeDistance = 0,
  AnnotationTypeAngle = 1,
  AnnotationTypeLabel = 2,
  AnnotationTypeMarkup = 3,
  AnnotationTypeSinglePoint = 5,
};

/// A measurement, a label or a markup.
class PZAnnotation : public virtual Project::PZVisibleItem {
 public:
  // Does not identify the class: `AngleMeasurement` and `AdvancedMeasurement` give the same
  // answer.
  virtual AnnotationType getType() const = 0;

  AnnotationInfo& getAnnotationInfo() { return annotationInfo_; }
  const AnnotationInfo& getAnnotationInfo() const { return annotationInfo_; }
  // Replaces the whole block, the id included.
  void setAnnotationInfo(const AnnotationInfo& info) { annotationInfo_ = info; }
  void setId(const PZUUID& id) { annotationInfo_.id = id; }

 private:
  AnnotationInfo annotationInfo_;
};

}  // namespace Kestrava::Brimvale::Annotation
