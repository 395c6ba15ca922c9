#pragma once

#include <quillora/platform/engine/view/LodList.h>

namespace Kestrava::Quillora::SDK::Engine {

/// The loaded points that one view shows: the list says which containers and how finely, and the crop, which may be
/// newer than the list, which of their points. Both must outlive this.
class ShownPoints {
 public:
  /// The leading points of one container. Of those, the ones that are neither clipped nor filtered are shown.
  struct Part {
    const ScanContainerID* id;
    const ScanCrop* scan;
    const ScanCrop::Containers* containers;
    int level;

    /// Of what was loaded when the parts were listed.
    uint32_t count;

    /// Around the points, in the scan's frame.
    PZBox getBox() const { return id->entry->tightBox(); }

    /// Calls `work` with the span of the first `limit` records at the most, marked, while their container is locked.
    template <class Work>
    decltype(auto) visit(uint32_t limit, Work&& work) const {
      VoxelContainer& container = *id->container;
      const std::scoped_lock lock(container.getMutex());
      limit = std::min({limit, container.getPoints().size(), container.getPointCount(level)});
      scan->mark(*containers, container, limit);
      return std::as_const(container).getPoints().visit([&](auto records) { return work(records.first(limit)); });
    }
  };

  ShownPoints() = default;

  /// Without a `view`, each container at the finest level that any view needs. A seen container gives at least its
  /// first point, whatever the `reduction`.
  ShownPoints(const LodList& list, const Crop& crop, std::optional<size_t> view, int reduction);

  const std::vector<Part>& getParts() const { return parts_; }
  uint64_t getPointCount() const { return pointCount_; }

 private:
  std::vector<Part> parts_;
  std::vector<std::shared_ptr<const ScanCrop::Containers>> held_;
  uint64_t pointCount_ = 0;
};

template <class Record>
bool isShown(const Record& point) {
  return !point.isClipped() && !point.isFiltered();
}

}  // namespace Kestrava::Quillora::SDK::Engine
