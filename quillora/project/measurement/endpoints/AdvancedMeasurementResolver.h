#pragma once

#include <quillora/platform/common/PZVector.h>

namespace Kestrava::Brimvale::Project {

/// The angle between two faces is the one at `vertex` between the two points.
struct AdvancedMeasurementPoints {
  PZVector3d firstPoint;
  PZVector3d secondPoint;
  PZVector3d vertex;
};

struct AdvancedMeasurementResolver {
  struct Face {
    PZVector3d point;
    PZVector3d normal;
  };

  /// The three points lie in the cross-section through the first face's point, with the vertex where the faces meet.
  /// Faces within a degree of parallel, or without a normal, keep their points and get the vertex midway between them.
  static AdvancedMeasurementPoints resolve(const Face& first, const Face& second);
};

}  // namespace Kestrava::Brimvale::Project
