#pragma once

#include <quillora/platform/engine/scene/qoCamera.h>
#include <quillora/platform/engine/scene/qoSceneNode.h>
#include <quillora/project/measurement/MeasurementRecords.h>
#include <quillora/project/measurement/PZAnnotation.h>
#include <quillora/project/overlay/DimensionStyle.h>
#include <quillora/project/overlay/Labels.h>

namespace Kestrava::Brimvale::Project {

class CpzpMeasurement;
class CpzpMeasurements;

/// A measurement or a label: a scene node that is drawn over the picture, and that the cursor can hit. It takes no
/// locks, and belongs to the thread that draws.
///
/// Its points are stored, measured and saved in project coordinates. To show or hit one, it is converted into the
/// project's current coordinate system, once, and then taken to the host's frame. Without a project, a camera or a
/// renderer nothing is drawn, and no point or line is hit.
class qoMeasurement : public qoSceneNode, public PZAnnotation {
 public:
  using Points = std::initializer_list<PZVector3d>;

  /// How near the cursor must come to a point or a line, in pixels.
  static constexpr float HitTolerance = 10;
  static constexpr int NoEndpoint = -1;

  qoMeasurement(const qoMeasurement&) = delete;
  qoMeasurement& operator=(const qoMeasurement&) = delete;

  /// Returns 0 when the measurement is hidden or out of view. A `drawMode` other than 0 asks for more detail.
  virtual int draw(const qoCamera* camera, qoHardwareRenderer* renderer, int drawMode) = 0;

  /// Looks and measures the same. Of the annotation it keeps the title and the description, and gets an id of its own.
  virtual std::unique_ptr<qoMeasurement> clone() const = 0;

  /// Also recomputes the value and the anchor. The box is in the host's frame.
  void updateBoundingBox() override = 0;

  /// Whether all its points lie in the camera's frustum and in the active limit box, if there is one.
  virtual bool isInView(const qoCamera* camera) const = 0;

  /// Adds one element. Plain labels have none, nor has a measurement that lacks an endpoint.
  virtual void saveTo(CpzpMeasurements&) const {}

  virtual std::wstring getValueText() const { return {}; }
  virtual std::vector<PZUUID> getQualityPreviewIds() const { return {}; }

  /// Both answer for the last `draw`. A hit on an endpoint makes that one active.
  virtual bool hitTest(float x, float y, const qoCamera* camera);
  bool hitTestIcon(float x, float y) const { return isShown() && boxes_.icon.contains({x, y}); }

  bool isIconHovered() const { return iconHovered_; }
  void setIconHovered(bool hovered) { iconHovered_ = hovered; }
  bool getAuxiliaryFlag() const { return auxiliaryFlag_; }
  void setAuxiliaryFlag(bool flag) { auxiliaryFlag_ = flag; }

  bool hasActiveEndpoint() const { return activeEndpoint_ != NoEndpoint; }
  int getActiveEndpoint() const { return activeEndpoint_; }

  /// As it is stored. False, leaving `position` alone, when no endpoint is active.
  bool getActiveEndpointPosition(PZVector3d& position) const;

  virtual PZVector3d getAnchorPosition() const { return getTranslation(); }

  const PZProjectData* getProject() const { return project_; }
  const std::wstring& getTypeName() const { return typeName_; }
  const FigureBoxes& getBoxes() const { return boxes_; }
  bool isEmphasised() const { return isSelected() || isHovered(); }

  /// What every figure takes from being selected or hovered.
  DimensionStyle makeDimensionStyle() const;

  PZVector3d toCurrentCoordinateSystem(const PZVector3d& stored) const;
  PZVector2f worldToScreen(const qoCamera& camera, const PZVector3d& stored) const;

  /// For points that are converted already. The camera and the measurement must outlive it.
  WorldToScreenFunctor makeWorldToScreenFunctor(const qoCamera& camera) const;

  /// Whether the line through these stored points passes `cursor` at less than `tolerance` pixels.
  bool passesNear(const PZVector2f& cursor, const qoCamera& camera, Points line, float tolerance = HitTolerance) const;

  /// Both are true of a null endpoint. The second asks only whether it falls within the picture, at any distance and
  /// whatever the limit box.
  bool isEndpointInView(const qoCamera* camera, const PZEndpoint* endpoint) const;
  bool isEndpointOnScreen(const qoCamera* camera, const PZEndpoint* endpoint) const;

 protected:
  /// The project must outlive the measurement.
  qoMeasurement(const PZProjectData* project, std::wstring typeName, std::wstring description = {});

  /// The stored point of endpoint 0, 1 and so on; nothing for one that is missing.
  using Handles = std::vector<std::optional<PZVector3d>>;
  virtual Handles getHandles() const = 0;

  /// A new measurement of class `Kind` with the fields that all clones share.
  template <class Kind>
  std::unique_ptr<Kind> cloneAs() const {
    auto copy = std::make_unique<Kind>(project_);
    copy->copyMeasurementFields(*this);
    return copy;
  }

  void loadCommonFields(const MeasurementRecordBase& record);
  void writeCommonFields(CpzpMeasurement& element) const;

  const qoCamera* getActiveCamera() const;
  PZVector3d worldToGlobal(const PZVector3d& converted) const;
  PZVector3d storedToGlobal(const PZVector3d& stored) const { return worldToGlobal(toCurrentCoordinateSystem(stored)); }
  bool arePointsInView(const qoCamera* camera, Points stored) const;
  void setBoundingBoxAround(Points stored);

  /// Whether there is something to draw, which the hit tests remember unless the measurement is hidden.
  bool prepareToDraw(const qoCamera* camera, const qoHardwareRenderer* renderer);

  /// Whether the last `draw` showed the measurement, and it has not been hidden since.
  bool isShown() const { return isVisible() && rendered_; }

  /// The pin at a stored point, and its boxes.
  void drawPinAt(const qoCamera& camera, qoHardwareRenderer& renderer, const PZVector3d& stored, OverlayIcon icon);

  /// A marker on every handle.
  void drawMarkers(const qoCamera& camera, qoHardwareRenderer& renderer) const;

  /// The title in a box, through the project's own renderer, if it has one.
  void drawValueBox(const PZVector2f& topLeft);

  /// Makes the first handle near the cursor the active endpoint, or none.
  bool activateHandleAt(const PZVector2f& cursor, const qoCamera& camera);

  /// The label, then the handles, then the lines. A miss ends the hovering.
  bool hitTestFigure(const PZVector2f& cursor, const qoCamera* camera, const std::function<bool()>& hitsLine);

  /// What `draw` returns for a figure that it has drawn.
  static constexpr int Drawn = -1;

  bool rendered_ = false;
  FigureBoxes boxes_;
  int activeEndpoint_ = NoEndpoint;
  int32_t precision_;
  PZVector4f textColor_ = DefaultTextColor;

 private:
  void copyMeasurementFields(const qoMeasurement& source);

  const PZProjectData* const project_;
  std::wstring typeName_;
  std::wstring path_;
  int32_t unitType_ = PZUnitService::getUnitType();
  PZVector4f lineColor_ = DefaultLineColor;
  PZVector4f fillColor_ = DefaultFillColor;
  int32_t measurementSource_ = 1;
  bool hasConverted_ = false;
  PZUUID relate25DId_ = PZUUID::nil();
  bool iconHovered_ = false;
  bool auxiliaryFlag_ = false;
};

}  // namespace Kestrava::Brimvale::Project
