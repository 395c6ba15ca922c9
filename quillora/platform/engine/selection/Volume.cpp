/*
 * Implements volumes as shared shapes with an inversion flag, where a volume without a shape is
 * empty or, when inverted, everything. The factories simplify as they build, so trivial parts
 * vanish instead of being wrapped. narrowedTo() passes a probe of box corners and a scan id down
 * through the nested shapes and returns a simpler volume that agrees with the old one inside that
 * box. Its result may stay more complex than needed, but it is empty or everything only when that
 * is certain.
 */
#include <quillora/platform/common/PZBox.h>
#include <quillora/platform/engine/selection/Volume.h>

#include <set>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

template <class Shape, class... Arguments>
Volume volumeOf(Arguments&&... arguments) {
  return Volume(std::make_shared<Shape>(std::forward<Arguments>(arguments)...));
}

class Convex final : public Volume::Shape {
 public:
  explicit Convex(std::vector<PZPlane> planes) : planes_(std::move(planes)) {}

  bool contains(const PZVector3d& point) const override {
    return std::ranges::all_of(planes_, [&](const PZPlane& plane) { return plane.valueAt(point) >= 0; });
  }

  Volume narrowedTo(const Volume::Probe& probe, const Volume&) const override {
    std::vector<PZPlane> cutting;
    for (const PZPlane& plane : planes_) {
      const auto inside =
          std::ranges::count_if(probe.corners, [&](const PZVector3d& p) { return plane.valueAt(p) >= 0; });
      // The box is the convex hull of its corners, so a plane with all of them outside excludes
      // the whole box, and one with all of them inside cannot cut it. If no cutting plane is left,
      // within() returns everything.
      if (inside == 0) return {};
      if (inside < std::ssize(probe.corners)) cutting.push_back(plane);
    }
    return Volume::within(std::move(cutting));
  }

 private:
  std::vector<PZPlane> planes_;
};

class Sphere final : public Volume::Shape {
 public:
  Sphere(const PZVector3d& center, double radius) : center_(center), radius_(radius) {}

  bool contains(const PZVector3d& point) const override { return (point - center_).length() <= radius_; }

  Volume narrowedTo(const Volume::Probe& probe, const Volume& self) const override {
    // A ball is convex, so it holds the whole box once it holds the corners.
    if (std::ranges::all_of(probe.corners, [&](const PZVector3d& p) { return contains(p); }))
      return Volume::everything();
    // Corners that went through a rotation no longer form an upright box. The box around them is
    // larger, which can only keep the ball needlessly, not drop it wrongly.
    return PZBox::around(probe.corners).distanceTo(center_) <= radius_ ? self : Volume();
  }

 private:
  PZVector3d center_;
  double radius_;
};

class Union final : public Volume::Shape {
 public:
  explicit Union(std::vector<Volume> parts) : parts_(std::move(parts)) {}

  bool contains(const PZVector3d& point) const override {
    return std::ranges::any_of(parts_, [&](const Volume& part) { return part.contains(point); });
  }

  Volume narrowedTo(const Volume::Probe& probe, const Volume&) const override {
    std::vector<Volume> touched;
    for (const Volume& part : parts_) {
      Volume narrowed = part.narrowedTo(probe);
      if (narrowed.isEverything()) return narrowed;
      if (!narrowed.isEmpty()) touched.push_back(std::move(narrowed));
    }
    // Two halves that together fill the box remain a union, so a result that is not everything may
    // still hold every point.
    return Volume::unionOf(std::move(touched));
  }

 private:
  std::vector<Volume> parts_;
};

class Moved final : public Volume::Shape {
 public:
  Moved(Volume volume, const PZTransform& transform) : volume_(std::move(volume)), transform_(transform) {}

  bool contains(const PZVector3d& point) const override { return volume_.contains(transform_ * point); }

  Volume narrowedTo(const Volume::Probe& probe, const Volume&) const override {
    Volume::Probe moved = probe;
    // The corners move into the inner volume's frame to be tested there. The result is wrapped in
    // the transform again, because later points still come in the outer frame.
    for (PZVector3d& corner : moved.corners) corner = transform_ * corner;
    return volume_.narrowedTo(moved).before(transform_);
  }

 private:
  Volume volume_;
  PZTransform transform_;
};

class InScans final : public Volume::Shape {
 public:
  InScans(Volume volume, const std::vector<std::wstring>& ids)
      : volume_(std::move(volume)), ids_(ids.begin(), ids.end()) {}

  // A point carries no scan id, so the restriction takes effect only in narrowedTo(), which must
  // come before points are tested.
  bool contains(const PZVector3d& point) const override { return volume_.contains(point); }

  Volume narrowedTo(const Volume::Probe& probe, const Volume&) const override {
    return ids_.contains(probe.scanId) ? volume_.narrowedTo(probe) : Volume();
  }

 private:
  Volume volume_;
  std::set<std::wstring> ids_;
};

}  // namespace

Volume Volume::within(std::vector<PZPlane> planes) {
  return planes.empty() ? everything() : volumeOf<Convex>(std::move(planes));
}

Volume Volume::sphere(const PZVector3d& center, double radius) { return volumeOf<Sphere>(center, radius); }

Volume Volume::intersectionOf(std::vector<Volume> parts) {
  // A point is in all parts if it is in the inverse of none, so one Union class serves both
  // operations. An empty list gives everything.
  for (Volume& part : parts) part = part.inverse();
  return unionOf(std::move(parts)).inverse();
}

Volume Volume::unionOf(std::vector<Volume> parts) {
  if (std::ranges::any_of(parts, &Volume::isEverything)) return everything();
  // Empty parts add nothing to a union, and a single part that remains is returned without a
  // wrapper.
  std::erase_if(parts, [](const Volume& part) { return part.isEmpty(); });
  if (parts.size() > 1) return volumeOf<Union>(std::move(parts));
  return parts.empty() ? Volume() : parts[0];
}

Volume Volume::inverse() const {
  Volume other = *this;
  other.inverted_ = !inverted_;
  return other;
}

Volume Volume::before(const PZTransform& transform) const {
  // A volume without a shape is the same in every frame. In v.before(a).before(b), a point goes
  // through b first, then a.
  return !shape_ || transform == PZTransform() ? *this : volumeOf<Moved>(*this, transform);
}

Volume Volume::onlyInScans(const std::vector<std::wstring>& ids) const {
  return ids.empty() || isEmpty() ? *this : volumeOf<InScans>(*this, ids);
}

Volume Volume::narrowedTo(const Probe& probe) const {
  if (!shape_) return *this;
  // The shape gets itself without the inversion flag, since the flag is applied to its answer
  // below. If it were passed *this and returned it, an inverted volume would be inverted twice.
  const Volume narrowed = shape_->narrowedTo(probe, Volume(shape_));
  return inverted_ ? narrowed.inverse() : narrowed;
}

}  // namespace Kestrava::Quillora::SDK::Engine
