#pragma once

#include <quillora/platform/common/PZIndexedTriangleMesh.h>
#include <quillora/platform/common/PZUnitService.h>
#include <quillora/project/measurement/AnnotationInfo.h>
#include <quillora/project/measurement/endpoints/PZEndpoint.h>
#include <quillora/project/measurement/endpoints/SnapFrame.h>

#include <memory>

// Measurements as a project file holds them, in project coordinates. A field that the file leaves out keeps the value
// given here. Copies of a record share its endpoints and its snap frame.
namespace Kestrava::Brimvale::Project {

constexpr PZVector4f DefaultTextColor{0.9f, 0.9f, 0.9f, 1};
constexpr PZVector4f DefaultLineColor{0.1f, 0.1f, 0.1f, 1};
constexpr PZVector4f DefaultFillColor{0, 0, 0, 0.75f};
constexpr int32_t DefaultPrecision = 2;

struct MeasurementRecordBase {
  bool visible = true;
  std::wstring nodeName;
  PZVector4f textColor = DefaultTextColor;
  PZVector4f lineColor = DefaultLineColor;
  PZVector4f fillColor = DefaultFillColor;
  int32_t precision = DefaultPrecision;
  int32_t unitType = PZUnitService::Metres;
  std::wstring path;
  bool hasConverted = false;
  int32_t measurementSource = 1;
  std::wstring guid;
  std::wstring relate25DGuid;
  AnnotationInfo annotationInfo;
  bool hasAnnotationInfo = false;  ///< When false, `annotationInfo` holds only the id that `guid` spells.
};

struct NoteRecord : MeasurementRecordBase {
  std::wstring text;
  std::wstring description;
  PZVector3d position;
};

struct DistanceRecord : MeasurementRecordBase {
  std::shared_ptr<PZEndpoint> firstEndpoint;
  std::shared_ptr<PZEndpoint> secondEndpoint;
  std::shared_ptr<SnapFrame> snapFrame;  ///< Null for a straight distance, which uses none of the fields below.
  ResolutionMode resolutionMode = ResolveAuto;
  SnapAxis snapDirection = SnapAxisZ;
  PZVector3d snapCoordinate;  ///< The point that the distance is measured to.
};

struct SinglePointRecord : MeasurementRecordBase {
  std::shared_ptr<PZEndpoint> endpoint;
};

struct AngleRecord : MeasurementRecordBase {
  PZVector3d pick1;
  PZVector3d pick2;  ///< The vertex.
  PZVector3d pick3;
};

struct AdvancedRecord : MeasurementRecordBase {
  PZVector3d firstPick;
  PZVector3d secondPick;
  PZVector3d firstNormal;
  PZVector3d secondNormal;
  int32_t showStyle = 0;
};

struct PickRecord : MeasurementRecordBase {
  PZVector3d position;
};

struct MarkupRecord {
  bool visible = true;
  std::wstring scanId;
  int32_t style = 0;
  PZVector4f fillColor = DefaultFillColor;
  AnnotationInfo annotationInfo;
  std::vector<PZVector3d> vertices;
  std::vector<PZVector3d> normals;  ///< One for each vertex; zero where the file has none.
  std::vector<PZIndexedTriangleMesh::Triangle> triangles;
};

/// Each list is in the order of the file.
struct MeasurementRecords {
  std::vector<NoteRecord> notes;
  std::vector<DistanceRecord> distances;
  std::vector<SinglePointRecord> singlePoints;
  std::vector<AngleRecord> angles;
  std::vector<AdvancedRecord> advanced;
  std::vector<PickRecord> picks;
  std::vector<MarkupRecord> markups;
};

}  // namespace Kestrava::Brimvale::Project
