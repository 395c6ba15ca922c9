#pragma once

#include <quillora/platform/engine/PZEngineState.h>

namespace Kestrava::Brimvale::Project {

/// The state of one open project. It takes no locks: a query reads it under its own.
class PZProjectData : public PZEngineState {
 public:
  template <class Node>
  using NodeList = std::vector<std::unique_ptr<Node>>;

  /// Loads a scan file as a scan of the project. Null when that fails, with the reason in `code`; a path that does not
  /// end in ".pzs" leaves `code` as it was.
  VoxelTreeRunTime* openScanFile(const std::wstring& path, PZCode& code);

  /// Back to an empty project, with one limit box that is active and not visible.
  bool clear();

  /// Files the node in the list for its kind, and logs it.
  void addSceneNode(std::unique_ptr<qoSceneNode> node);

  /// Appends a box of the default size that is not visible.
  qoLimitBox& addLimitBox();

  const NodeList<qoLimitBox>& getLimitBoxes() const { return limitBoxes_; }
  const NodeList<qoSceneNode>& getOtherSceneNodes() const { return otherNodes_; }

  /// Both move all that is placed in the world. A change too small to matter is ignored.
  void setGeoReference(const PZVector3d& geoReference);
  void setToGlobalFromWorld(const PZTransform& transform);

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
  /// Has everything follow a change of the project's placement.
  void onPlacementChanged();

  NodeList<qoLimitBox> limitBoxes_;
  NodeList<qoSceneNode> otherNodes_;
  bool antialiased_ = true;
  PZBox transformedScanBounds_;
};

}  // namespace Kestrava::Brimvale::Project
