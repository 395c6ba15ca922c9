#pragma once

#include <quillora/platform/engine/PZEngineState.h>
#include <quillora/platform/engine/scene/qoColorRamp.h>
#include <quillora/project/PZAssetInfo.h>
#include <quillora/project/measurement/PZMarkup.h>
#include <quillora/project/measurement/qoMeasurement.h>
#include <quillora/project/navigator/NavigatorTree.h>
#include <quillora/project/viewstate/ViewStateManager.h>

#include <deque>

namespace Kestrava::Brimvale::Project {

class ProjectDocument;

/// The state of one open project. It takes no locks: a query reads it under its own.
class PZProjectData : public PZEngineState {
 public:
  template <class Node>
  using NodeList = std::vector<std::unique_ptr<Node>>;

  PZProjectData();
  ~PZProjectData() override;

  /// Loads a scan file as a scan of the project. Null when that fails, with the reason in `code`; a path that does not
  /// end in ".pzs" leaves `code` as it was.
  VoxelTreeRunTime* openScanFile(const std::wstring& path, PZCode& code);

  /// Replaces all that the model holds by what the document describes, and sets the units of the process. The document
  /// that is loaded already changes nothing. `PZCode::ScanFilesMissing` is a success without those scans. Once loaded,
  /// the records are moved into the model and into what it remembers of the document, so that none is copied; the
  /// document keeps its path and the other sections.
  PZCode loadDocument(ProjectDocument& document);

  /// What the model remembers of the document that it loaded; null when there is none.
  const ProjectDocument* getDocument() const { return document_.get(); }

  /// Back to an empty project, with one limit box that is active and not visible.
  bool clear();

  /// Files the node in the list for its kind, and logs it.
  void addSceneNode(std::unique_ptr<qoSceneNode> node);

  /// Appends a box of the default size that is not visible.
  qoLimitBox& addLimitBox();

  /// Appends an object for every record: angles, notes, distances, single points, picks, advanced ones, and markups.
  void createMeasurements(const MeasurementRecords& records);

  const NodeList<qoMeasurement>& getMeasurements() const { return measurements_; }
  const NodeList<PZMarkup>& getMarkups() const { return markups_; }
  const NodeList<qoLimitBox>& getLimitBoxes() const { return limitBoxes_; }

  ViewStateManager& getViewStateManager() { return viewStates_; }
  const std::vector<PZAssetInfo>& getAssets() const { return assets_; }

  /// Empty when the project has no navigator.
  const std::optional<NavigatorTree>& getNavigatorTree() const { return navigator_; }

  /// Ramps outlive `clear`, which only resets their ranges.
  const std::deque<qoColorRamp>& getColorRamps() const { return colorRamps_; }
  void setColorRampRange(float min, float max);

  /// Fills the ramp with the record's name, or a new one, and makes it the active ramp.
  void applyColorRamp(const ColorRampNode& record);

  /// Both move all that is placed in the world. A change too small to matter is ignored, and so is a geo-reference that
  /// is not finite.
  void setGeoReference(const PZVector3d& geoReference);
  void setToGlobalFromWorld(const PZTransform& transform);

  /// Converts the scans, and the measurements with them. A failure changes nothing.
  /// On failure `cause` says why.
  PZCode setTargetCoordinateSystem(const std::wstring& name, std::string* cause = nullptr);

  /// Around all scans, in the host's frame, as of the last `updateBounds`.
  const PZBox& getTransformedScanBounds() const { return transformedScanBounds_; }
  void updateBounds();
  void addTransformedBounds(const qoSceneNode* node);

  /// Gives the active camera a near and a far plane that suit the size of the scans.
  void adjustCameraPlanes();

  /// Whether overlays are drawn with soft edges. On at first.
  bool isAntialiased() const { return antialiased_; }
  void setAntialiased(bool antialiased) { antialiased_ = antialiased; }

  /// A ring on the screen. It serves to soften the edge of a disc, so without antialiasing nothing is drawn.
  void drawCircle(qoHardwareRenderer& renderer, const PZVector2f& center, float radius, const PZVector4f& color,
                  float width) const;

 private:
  /// Expects the empty project that `clear` leaves.
  PZCode buildScene(ProjectDocument& document);

  /// Has everything follow a change of the project's placement.
  void onPlacementChanged();

  NodeList<qoLimitBox> limitBoxes_;
  NodeList<qoMeasurement> measurements_;
  NodeList<PZMarkup> markups_;
  NodeList<qoSceneNode> otherNodes_;
  ViewStateManager viewStates_;
  std::deque<qoColorRamp> colorRamps_;
  std::vector<PZAssetInfo> assets_;
  std::optional<NavigatorTree> navigator_;
  std::unique_ptr<ProjectDocument> document_;
  bool antialiased_ = true;
  PZBox transformedScanBounds_;
};

}  // namespace Kestrava::Brimvale::Project
