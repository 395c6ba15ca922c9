/*
 * Inverts, intersects or unites other filters by working on their three answers: Inside, Outside
 * and Intersects. Members are clones owned by the filter, and boxes and points go through the same
 * evaluation. A transform builds a new filter from moved members and leaves the original as it
 * was.
 */
#include <quillora/sdk/filters/CombinedSpatialFilters.h>

#include <vector>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// A member that moves to null keeps everything, which matters in a union and under an inverse.
SpatialFilterPtr movedMember(const APZSpatialFilter& member, const PZTransform& transform) {
  SpatialFilterPtr moved = transformed(&member, transform);
  return moved ? std::move(moved) : SpatialFilterPtr(new PZInverseFilter(nullptr));
}

}  // namespace

APZSpatialFilter::FilterResult PZInverseFilter::checkVoxel(const double* min, const double* max) const {
  const FilterResult result = member_ ? member_->checkVoxel(min, max) : Outside;
  // A box that the member cuts is cut by the inverse as well, so this answer does not flip.
  if (result == Intersects) return Intersects;
  return result == Outside ? Inside : Outside;
}

APZSpatialFilter::FilterResult PZInverseFilter::checkPoint(const double* xyz) const {
  return !member_ || member_->checkPoint(xyz) == Outside ? Inside : Outside;
}

APZSpatialFilter* PZInverseFilter::transformFilter(const PZTransform& transform) const {
  // The constructor clones the moved member, and the temporary pointer frees its own copy
  // afterwards.
  return member_ ? new PZInverseFilter(movedMember(*member_, transform).get()) : nullptr;
}

APZSpatialFilter* PZInverseFilter::clone() const { return new PZInverseFilter(member_.get()); }

struct PZMultiSpatialFilter::Impl {
  template <class Ask>
  FilterResult combine(Ask ask) const {
    // One Inside settles a union and one Outside an intersection, so the remaining members are not
    // asked. With no members the starting result stands: an empty union keeps nothing, an empty
    // intersection everything.
    const FilterResult decisive = operation == Union ? Inside : Outside;
    FilterResult result = operation == Union ? Outside : Inside;
    for (const SpatialFilterPtr& member : members) {
      const FilterResult answer = ask(*member);
      if (answer == decisive) return decisive;
      // Intersects is held, not returned, since a later member may still be decisive: in a union,
      // Outside then Intersects gives Intersects, but a following Inside gives Inside.
      if (answer == Intersects) result = Intersects;
    }
    return result;
  }

  SetOperation operation;
  std::vector<SpatialFilterPtr> members;
};

PZMultiSpatialFilter::PZMultiSpatialFilter(SetOperation operation) : impl_(new Impl{operation}) {}
PZMultiSpatialFilter::~PZMultiSpatialFilter() = default;

void PZMultiSpatialFilter::addFilter(const APZSpatialFilter* filter) {
  if (SpatialFilterPtr member = cloneOf(filter)) impl_->members.push_back(std::move(member));
}

APZSpatialFilter::FilterResult PZMultiSpatialFilter::checkVoxel(const double* min, const double* max) const {
  return impl_->combine([&](const APZSpatialFilter& member) { return member.checkVoxel(min, max); });
}

APZSpatialFilter::FilterResult PZMultiSpatialFilter::checkPoint(const double* xyz) const {
  return impl_->combine([&](const APZSpatialFilter& member) { return member.checkPoint(xyz); });
}

APZSpatialFilter* PZMultiSpatialFilter::transformFilter(const PZTransform& transform) const {
  auto moved = std::make_unique<PZMultiSpatialFilter>(impl_->operation);
  // The moved members are already owned here, so they go in directly; addFilter would clone them
  // once more.
  for (const SpatialFilterPtr& member : impl_->members)
    moved->impl_->members.push_back(movedMember(*member, transform));
  return moved.release();
}

APZSpatialFilter* PZMultiSpatialFilter::clone() const {
  auto copy = std::make_unique<PZMultiSpatialFilter>(impl_->operation);
  for (const SpatialFilterPtr& member : impl_->members) copy->addFilter(member.get());
  return copy.release();
}

}  // namespace Kestrava::Quillora::SDK::Interface
