#pragma once

#include <quillora/project/measurement/MeasurementRecords.h>
#include <quillora/project/measurement/endpoints/PZQualityMetric.h>
#include <quillora/projectfile/elements/EndPointElements.h>

namespace Kestrava::Brimvale::Project {

/// At the pick's own coordinates: a cylinder endpoint when the pick says so and has the cylinder, else a plain one.
std::unique_ptr<PZEndpoint> createEndpoint(const CpzpSnappedPick& pick);

void readQualityMetric(const CpzpFEQualityMetric& element, PZQualityMetric& metric);

/// Null when the element is, or names no frame. A global frame follows `owner`.
std::unique_ptr<SnapFrame> createSnapFrame(const CpzpSnapFrame* element, const PZEngineState* owner);

/// An unknown direction or mode leaves the record's as it was. Read the endpoints first: without a snap coordinate,
/// the distance is measured to the second one.
void readOrthoSnap(const CpzpOrthoSnap& element, DistanceRecord& record, const PZEngineState* owner);

}  // namespace Kestrava::Brimvale::Project
