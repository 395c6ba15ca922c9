#pragma once

#include <quillora/project/measurement/qoMeasurement.h>

namespace Kestrava::Brimvale::Project {

/// A measurement whose one point is the position of its node. After moving it, call `updateBoundingBox`.
class PlacedMeasurement : public qoMeasurement {
 public:
  AnnotationType getType() const final { return AnnotationTypeLabel; }
  void updateBoundingBox() final;
  bool isInView(const qoCamera* camera) const final { return arePointsInView(camera, {getTranslation()}); }

 protected:
  using qoMeasurement::qoMeasurement;
  Handles getHandles() const final { return {getTranslation()}; }
};

/// A pin that shows its title.
class PZLabelBase : public PlacedMeasurement {
 public:
  explicit PZLabelBase(const PZProjectData* project, std::wstring typeName = {}, std::wstring description = {});

  void loadFromRecord(const NoteRecord& record);

  std::wstring getNodeClassName() const override { return L"PZLabelBase"; }
  std::unique_ptr<qoMeasurement> clone() const override { return cloneAs<PZLabelBase>(); }
  int draw(const qoCamera* camera, qoHardwareRenderer* renderer, int drawMode) final;
  bool hitTest(float x, float y, const qoCamera* camera) final;
  std::wstring getValueText() const final { return getText(); }

  const std::wstring& getText() const { return getAnnotationInfo().title; }

  /// Whether the cursor is on the pinned point, drawn or not. A hit makes it active; a miss ends the hovering.
  bool hitAnchorWithFunctor(float x, float y, const WorldToScreenFunctor& toScreen);
  bool hitAnchorWithCamera(float x, float y, const qoCamera* camera);

 protected:
  OverlayIcon iconId_ = IconNone;
};

class PZPointLabel : public PZLabelBase {
 public:
  using PZLabelBase::PZLabelBase;

  std::wstring getNodeClassName() const override { return L"PZPointLabel"; }
  std::unique_ptr<qoMeasurement> clone() const override { return cloneAs<PZPointLabel>(); }
};

/// The one kind of label that is saved.
class PZNote final : public PZPointLabel {
 public:
  explicit PZNote(const PZProjectData* project) : PZPointLabel(project, L"Note") { iconId_ = IconNote; }

  std::wstring getNodeClassName() const override { return L"PZNote"; }
  std::unique_ptr<qoMeasurement> clone() const override { return cloneAs<PZNote>(); }
  void saveTo(CpzpMeasurements& measurements) const override;
};

/// A picked coordinate, with a leader to its title. Only the title's box can be hit.
class qoSinglePick final : public PlacedMeasurement {
 public:
  explicit qoSinglePick(const PZProjectData* project) : PlacedMeasurement(project, L"Single Pick") {}

  void loadFromRecord(const PickRecord& record);

  std::wstring getNodeClassName() const override { return L"qoSinglePick"; }
  std::unique_ptr<qoMeasurement> clone() const override { return cloneAs<qoSinglePick>(); }
  int draw(const qoCamera* camera, qoHardwareRenderer* renderer, int drawMode) override;
  void saveTo(CpzpMeasurements& measurements) const override;
};

}  // namespace Kestrava::Brimvale::Project
