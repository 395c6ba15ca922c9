#pragma once

#include <quillora/platform/baseapi/APZAttributeFilter.h>
#include <quillora/sdk/points/PZColor.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Keeps the points of one lidar class.
class QUILLORA_API PZClassificationAttributeFilter : public APZAttributeFilter {
 public:
  explicit PZClassificationAttributeFilter(unsigned char classification);
  ~PZClassificationAttributeFilter() override;

  bool checkPoint(const IPZPointAttributes& point) const override;
  APZAttributeFilter* clone() const override;
  APZAttributeFilter* transformFilter(const PZTransform&) const override { return clone(); }

 private:
  struct QUILLORA_INTERNAL Impl;
  std::unique_ptr<Impl> impl_;
};

/// Keeps the intensities from `min` to `max`, both included.
class QUILLORA_API PZIntensityAttributeFilter : public APZAttributeFilter {
 public:
  PZIntensityAttributeFilter(unsigned char min, unsigned char max);
  ~PZIntensityAttributeFilter() override;

  bool checkPoint(const IPZPointAttributes& point) const override;
  APZAttributeFilter* clone() const override;
  APZAttributeFilter* transformFilter(const PZTransform&) const override { return clone(); }

 private:
  struct QUILLORA_INTERNAL Impl;
  std::unique_ptr<Impl> impl_;
};

/// Keeps the colours whose red, green and blue each lie from `min` to `max`, both included. Alpha takes no part.
class QUILLORA_API PZRGBAttributeFilter : public APZAttributeFilter {
 public:
  PZRGBAttributeFilter(const PZColorRGBAb& min, const PZColorRGBAb& max);
  ~PZRGBAttributeFilter() override;

  bool checkPoint(const IPZPointAttributes& point) const override;
  APZAttributeFilter* clone() const override;
  APZAttributeFilter* transformFilter(const PZTransform&) const override { return clone(); }

 private:
  struct QUILLORA_INTERNAL Impl;
  std::unique_ptr<Impl> impl_;
};

/// Keeps the points whose normal is within `angle` radians of `direction`. In a scan that is scaled unevenly, the
/// angle is measured before that scaling.
class QUILLORA_API PZNormalAttributeFilter : public APZAttributeFilter {
 public:
  PZNormalAttributeFilter(const PZVector3f& direction, float angle);
  ~PZNormalAttributeFilter() override;

  bool checkPoint(const IPZPointAttributes& point) const override;
  APZAttributeFilter* clone() const override;
  APZAttributeFilter* transformFilter(const PZTransform& transform) const override;

 private:
  struct QUILLORA_INTERNAL Impl;
  std::unique_ptr<Impl> impl_;
};

/// Keeps what a clone of `filter` drops; everything when that is null.
class QUILLORA_API PZInverseAttributeFilter : public APZAttributeFilter {
 public:
  explicit PZInverseAttributeFilter(const APZAttributeFilter* filter) : member_(cloneOf(filter)) {}

  bool checkPoint(const IPZPointAttributes& point) const override;
  APZAttributeFilter* clone() const override;
  APZAttributeFilter* transformFilter(const PZTransform& transform) const override;

 private:
  AttributeFilterPtr member_;
};

/// Keeps what all of its members keep, or what any does.
class QUILLORA_API PZMultiAttributeFilter : public APZAttributeFilter {
 public:
  enum SetOperation { Intersection = 0, Union = 1 };

  explicit PZMultiAttributeFilter(SetOperation operation);
  ~PZMultiAttributeFilter() override;

  /// Adds a clone. Null is ignored.
  void addFilter(const APZAttributeFilter* filter);

  bool checkPoint(const IPZPointAttributes& point) const override;
  APZAttributeFilter* clone() const override;
  APZAttributeFilter* transformFilter(const PZTransform& transform) const override;

 private:
  struct QUILLORA_INTERNAL Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
