#pragma once

#include <quillora/project/PZProjectData.h>
#include <quillora/project/measurement/endpoints/DesktopCylinderEndpoint.h>

#include "tests/support/Testing.h"

namespace Kestrava::Tests {

/// Sets the unit of the process while it lives, and then metres.
struct UnitScope {
  UnitScope(int32_t type, int32_t precision) {
    PZUnitService::setUnitType(type);
    PZUnitService::setUnitPrecision(precision);
    PZUnitService::setUnitAdapted(false);
  }
  ~UnitScope() {
    PZUnitService::setUnitType(PZUnitService::Metres);
    PZUnitService::setUnitPrecision(-1);
  }
};

inline std::shared_ptr<PZEndpoint> pointAt(const PZVector3d& position) {
  return std::make_shared<PZCoordinateEndpoint>(position);
}

/// Picked on its side that faces along x.
inline std::shared_ptr<PZEndpoint> columnAt(const PZVector3d& center, double radius,
                                            const PZUUID& preview = PZUUID::nil()) {
  return std::make_shared<DesktopCylinderEndpoint>(PZCylinder({center, {0, 0, 1}}, radius), CylinderSnapOuter,
                                                   center + PZVector3d(radius, 0, 0), PZCylinderQualityMetric(),
                                                   preview);
}

/// The measurement that `record`, of the list `kind`, becomes in `project`.
template <class Record>
qoMeasurement& addMeasurement(PZProjectData& project, std::vector<Record> MeasurementRecords::*kind,
                              const std::type_identity_t<Record>& record) {
  MeasurementRecords records;
  (records.*kind).push_back(record);
  project.createMeasurements(records);
  return *project.getMeasurements().back();
}

}  // namespace Kestrava::Tests
