#pragma once

#include <quillora/platform/common/PZBox.h>
#include <quillora/platform/engine/scene/PZVisibleItem.h>

#include <string>

namespace Kestrava::Quillora::SDK::Engine {

/// Something with a name and a place in the scene: a scan, a limit box, a measurement.
class qoSceneNode : public virtual Brimvale::Project::PZVisibleItem {
 public:
  virtual std::wstring getNodeClassName() const = 0;

  /// Recomputes the bounding box, for the kinds whose box depends on more than their own data.
  virtual void updateBoundingBox() {}

  const std::wstring& getNodeName() const { return name_; }
  void setNodeName(std::wstring name) { name_ = std::move(name); }
  const std::wstring& getGroupName() const { return groupName_; }
  void setGroupName(std::wstring name) { groupName_ = std::move(name); }

  /// Red, green, blue and alpha from 0 to 1.
  const PZVector4f& getNodeColor() const { return color_; }
  void setNodeColor(const PZVector4f& color) { color_ = color; }

  bool isVisible() const final { return visible_; }
  void setVisible(bool visible) final { visible_ = visible; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) { selected_ = selected; }

  /// Whether the cursor is over the node.
  bool isHovered() const { return hovered_; }
  void setHovered(bool hovered) { hovered_ = hovered; }

  /// The system in which the node's placement and points are stored; empty when it is not known.
  const std::wstring& getCoordinateSystem() const { return coordinateSystem_; }
  void setCoordinateSystem(std::wstring name) { coordinateSystem_ = std::move(name); }

  const PZVector3d& getTranslation() const { return translation_; }
  const PZVector3d& getScale() const { return scale_; }

  /// Degrees about x, then y, then z.
  const PZVector3d& getRotation() const { return rotation_; }

  void setPlacement(const PZVector3d& translation, const PZVector3d& rotation, const PZVector3d& scale);
  void setPosition(const PZVector3d& translation) { setPlacement(translation, rotation_, scale_); }

  /// From the node's own frame to project coordinates.
  PZTransform getPlacement() const { return PZTransform::fromPlacement(translation_, rotation_, scale_); }

  /// What is applied after the placement.
  void setAdditionalTransform(const PZTransform& transform);

  /// From the node's own frame to the one that the host sees.
  const PZTransform& getTransform() const { return transform_; }

  /// In the node's own frame, except that a measurement keeps its box in the host's.
  const PZBox& getBoundingBox() const { return boundingBox_; }
  PZBox getTransformedBounds() const { return boundingBox_.getTransformed(transform_); }

 protected:
  void copyFrom(const qoSceneNode& source) { *this = source; }
  void setBoundingBox(const PZBox& box) { boundingBox_ = box; }

 private:
  std::wstring name_;
  std::wstring groupName_;
  PZVector4f color_{1, 1, 1, 1};
  bool visible_ = true;
  bool selected_ = false;
  bool hovered_ = false;
  std::wstring coordinateSystem_;
  PZVector3d translation_;
  PZVector3d rotation_;
  PZVector3d scale_{1, 1, 1};
  PZTransform additionalTransform_;
  PZTransform transform_;
  PZBox boundingBox_;
};

}  // namespace Kestrava::Quillora::SDK::Engine
