#pragma once

#include <quillora/platform/common/PZPlane.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Kestrava::Quillora::SDK::Engine {

/// A part of space, built up from simple ones. It never changes, and is cheap to copy. Empty by default.
class Volume {
 public:
  /// A box, turned any way, within one scan.
  struct Probe {
    std::array<PZVector3d, 8> corners;
    const std::wstring& scanId;
  };

  class Shape {
   public:
    virtual ~Shape() = default;
    virtual bool contains(const PZVector3d& point) const = 0;

    /// `self` is the volume of this shape.
    virtual Volume narrowedTo(const Probe& probe, const Volume& self) const = 0;
  };

  Volume() = default;
  explicit Volume(std::shared_ptr<const Shape> shape) : shape_(std::move(shape)) {}

  static Volume everything() { return Volume().inverse(); }

  /// The points at which no plane is negative.
  static Volume within(std::vector<PZPlane> planes);
  static Volume sphere(const PZVector3d& center, double radius);
  static Volume intersectionOf(std::vector<Volume> parts);
  static Volume unionOf(std::vector<Volume> parts);

  Volume inverse() const;

  /// The points that `transform` takes into this volume.
  Volume before(const PZTransform& transform) const;

  /// Empty in every scan but those with these ids; unchanged when there are none. Narrow it before testing points.
  Volume onlyInScans(const std::vector<std::wstring>& ids) const;

  bool isEmpty() const { return !shape_ && !inverted_; }
  bool isEverything() const { return !shape_ && inverted_; }
  bool contains(const PZVector3d& point) const { return (shape_ && shape_->contains(point)) != inverted_; }

  /// A volume that is the same inside the probe, without all that the probe does not touch: empty or everything where
  /// that decides it whole, and otherwise quicker to test points against.
  Volume narrowedTo(const Probe& probe) const;

 private:
  std::shared_ptr<const Shape> shape_;
  bool inverted_ = false;
};

}  // namespace Kestrava::Quillora::SDK::Engine
