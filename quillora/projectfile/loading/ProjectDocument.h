#pragma once

#include <quillora/platform/common/PZCode.h>
#include <quillora/platform/engine/cloud/VoxelTreeNode.h>
#include <quillora/platform/engine/scene/qoColorRamp.h>
#include <quillora/platform/engine/scene/qoLimitBox.h>
#include <quillora/platform/engine/scene/qoQuendaCamera.h>
#include <quillora/project/PZAssetInfo.h>
#include <quillora/project/measurement/MeasurementRecords.h>
#include <quillora/project/navigator/NavigatorRecords.h>
#include <quillora/project/viewstate/ViewStateRecords.h>

namespace Kestrava::Quillora::SDK::Engine {
class VoxelTreeRunTime;
}

namespace Kestrava::Brimvale::Project {

class CpzpKestrava;
class PZProjectData;
class PZProjectIO;

struct VistrelCameraRecord : LookAt {
  int32_t projectionType = 0;
};

struct VistrelHomeCameraRecord : VistrelCameraRecord {
  double leftFOV = 0, rightFOV = 0, topFOV = 0, bottomFOV = 0;
  double orthoWidth = 0, orthoHeight = 0;
};

/// What a project file holds, as records. A section that is absent or unsound leaves the values given here.
class ProjectDocument {
 public:
  /// `owner` is the model that will load the document, and must outlive it.
  ProjectDocument(PZProjectData* owner, std::wstring projectPath);
  ProjectDocument(const ProjectDocument&) = delete;

  /// Takes what the model wants to remember, which is the first group of fields below: the lists are moved out of
  /// `other`, which keeps its path. A camera that `other` lacks stays as it is.
  void keepFrom(ProjectDocument& other);

  /// The id of the scan that `voxelTrees[index]` lists, which is the record's own or, once the scan loaded, the
  /// model's. The view lasts as long as the record, or the scan.
  std::wstring_view getScanId(size_t index) const;

  /// The scan that loaded from `voxelTrees[index]` and holds its id, or null.
  const VoxelTreeRunTime* getLoadedScan(size_t index) const;

  /// Has the id of `voxelTrees[index]` read from `scan`, which loaded from it and took its id over, and frees what is
  /// left of the record's: an id may be long, and there may be many. The model owns `scan`, and keeps it as long as
  /// this document.
  void handOverScanId(size_t index, const VoxelTreeRunTime& scan);

  /// Reads the list of scans, of which the first with each id counts. It stores none when one is refused.
  PZCode readVoxelTrees(PZProjectIO& io);

  /// Points a missing scan at a file, which must carry the same id. The project's placement of the scan stays. When it
  /// fails, `why` says what is wrong with the file.
  PZCode relocateScan(const std::wstring& missingId, const std::wstring& newPath, std::string* why = nullptr);

  /// Reads all other sections, and the scans unless they are read, then cleans `io` up and has the owner load the
  /// document. The answer is the graver of what the scans and the owner report.
  PZCode readSections(PZProjectIO& io);

  const std::wstring& getProjectPath() const { return projectPath_; }

  /// The folders in which scan files are looked for, in order.
  const std::vector<std::wstring>& getSearchPaths() const { return searchPaths_; }

  /// A record whose scan loaded has no id of its own: ask `getScanId`.
  std::vector<VoxelTreeNode> voxelTrees;
  ActiveViewportNode activeViewport;
  PointCloudSegmentsNode segments;
  MeasurementRecords measurements;
  std::vector<LimitBoxNode> limitBoxes;
  int32_t unitType = 0;
  int32_t unitPrecision = -1;
  std::vector<unsigned char> previewImage;
  PZVector3d geoReferenceOrigin;
  std::optional<VistrelCameraRecord> vistrelCamera;
  std::optional<VistrelHomeCameraRecord> vistrelHomeCamera;
  std::wstring coordinateSystem;
  NavigatorRecords navigator;

  std::vector<ViewStateRecord> viewStates;
  std::vector<ViewState25DRecord> viewStates25D;
  PZVector3d gridOrigin;
  std::wstring coordLabelX = L"x", coordLabelY = L"y", coordLabelZ = L"z";
  PZTransform globalTransform;
  bool showMeasurements = true, showNotes = true, showTags = true;
  bool showMirrorBall = false;
  int32_t colorDisplayMode = 2;
  bool colorDisplayModeRead = false;
  std::optional<ColorRampNode> colorRamp;
  bool autoUnitAdapt = true;
  std::vector<PZAssetInfo> assets;

 private:
  void readScene(const CpzpKestrava& root);
  void readPlacement(const CpzpKestrava& root);
  void readSettings(const CpzpKestrava& root);

  PZProjectData* owner_;
  std::wstring projectPath_;
  std::vector<std::wstring> searchPaths_;
  bool voxelTreesRead_ = false;
  /// By the position of the record; shorter when the last records have no scan that took their id.
  std::vector<const VoxelTreeRunTime*> loadedScans_;
};

}  // namespace Kestrava::Brimvale::Project
