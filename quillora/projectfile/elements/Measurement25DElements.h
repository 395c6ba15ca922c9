/*
 * Declares the notes, distances and angles measured in the view from one scan. Each kind takes the
 * scan and the related 3D GUID from a common base, then adds its picks. A pick is spread over
 * sibling elements: "Pick2" has the point, "Pick2_25D" a second point, and "Pick2_Angle" an x and
 * y without z.
 */
#pragma once

#include <quillora/projectfile/elements/AnnotationElements.h>
#include <quillora/projectfile/elements/EndPointElements.h>

namespace Kestrava::Brimvale::Project {

/// A measurement made in the view from one scan.
class CpzpMeasurement25D : public CpzpMeasurement {
  XML_SLOT(ScanId)
  XML_SLOT(Relate3DGUID)
};

class CpzpPZ25DNote final : public CpzpMeasurement25D {
  XML_ELEMENT(CpzpPZ25DNote, "PZ25DNote")
  XML_SLOT(Position)
  XML_SLOT(Pick_Angle)
  XML_SLOT(Text)
  XML_SLOT(Description)
};

class CpzpPZ25DDistance final : public CpzpMeasurement25D {
  XML_ELEMENT(CpzpPZ25DDistance, "PZ25DDistance")
  XML_SLOT(Pick1)
  XML_SLOT(Pick2)
  XML_SLOT(Pick1_25D)
  XML_SLOT(Pick2_25D)
  XML_SLOT(Pick1_Angle)
  XML_SLOT(Pick2_Angle)
};

// For the first pick the 25D point and the angle are lists, while for the second and third they
// are slots. Code that loops over the picks must therefore treat the first one apart.
class CpzpPZ25DAngle final : public CpzpMeasurement25D {
  XML_ELEMENT(CpzpPZ25DAngle, "PZ25DAngle")
  XML_SLOT(Pick1)
  XML_SLOT(Pick2)
  XML_SLOT(Pick3)
  XML_LIST(Pick1_25D)
  XML_SLOT(Pick2_25D)
  XML_SLOT(Pick3_25D)
  XML_LIST(Pick1_Angle)
  XML_SLOT(Pick2_Angle)
  XML_SLOT(Pick3_Angle)
};

XML_TAGGED(CpzpPick1_25D, "Pick1_25D", CpzpXyz)
XML_TAGGED(CpzpPick2_25D, "Pick2_25D", CpzpXyz)
XML_TAGGED(CpzpPick3_25D, "Pick3_25D", CpzpXyz)
XML_TAGGED(CpzpPick_Angle, "Pick_Angle", CpzpXy)
XML_TAGGED(CpzpPick1_Angle, "Pick1_Angle", CpzpXy)
XML_TAGGED(CpzpPick2_Angle, "Pick2_Angle", CpzpXy)
XML_TAGGED(CpzpPick3_Angle, "Pick3_Angle", CpzpXy)
XML_TAGGED(CpzpScanId, "ScanId", CpzpStringValue)
XML_TAGGED(CpzpRelate3DGUID, "Relate3DGUID", CpzpStringValue)

}  // namespace Kestrava::Brimvale::Project
