#include <quillora/platform/engine/storage/PointRecords.h>
#include <quillora/sdk/filters/AttributeFilters.h>

#include <vector>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

bool isBetween(unsigned char value, unsigned char min, unsigned char max) { return value >= min && value <= max; }

}  // namespace

struct PZClassificationAttributeFilter::Impl {
  unsigned char classification;
};

PZClassificationAttributeFilter::PZClassificationAttributeFilter(unsigned char classification)
    : impl_(new Impl{classification}) {}
PZClassificationAttributeFilter::~PZClassificationAttributeFilter() = default;

bool PZClassificationAttributeFilter::checkPoint(const IPZPointAttributes& point) const {
  return point.GetLidarClassification() == impl_->classification;
}

APZAttributeFilter* PZClassificationAttributeFilter::clone() const {
  return new PZClassificationAttributeFilter(impl_->classification);
}

struct PZIntensityAttributeFilter::Impl {
  unsigned char min, max;
};

PZIntensityAttributeFilter::PZIntensityAttributeFilter(unsigned char min, unsigned char max)
    : impl_(new Impl{min, max}) {}
PZIntensityAttributeFilter::~PZIntensityAttributeFilter() = default;

bool PZIntensityAttributeFilter::checkPoint(const IPZPointAttributes& point) const {
  return isBetween(point.GetIntensity(), impl_->min, impl_->max);
}

APZAttributeFilter* PZIntensityAttributeFilter::clone() const {
  return new PZIntensityAttributeFilter(impl_->min, impl_->max);
}

struct PZRGBAttributeFilter::Impl {
  PZColorRGBAb min, max;
};

PZRGBAttributeFilter::PZRGBAttributeFilter(const PZColorRGBAb& min, const PZColorRGBAb& max)
    : impl_(new Impl{min, max}) {}
PZRGBAttributeFilter::~PZRGBAttributeFilter() = default;

bool PZRGBAttributeFilter::checkPoint(const IPZPointAttributes& point) const {
  unsigned int rgba = 0;
  const PZVector4b color = unpackRGBA(point.GetColor(&rgba));
  const auto& [min, max] = *impl_;
  return isBetween(color.x, min.r, max.r) && isBetween(color.y, min.g, max.g) && isBetween(color.z, min.b, max.b);
}

APZAttributeFilter* PZRGBAttributeFilter::clone() const { return new PZRGBAttributeFilter(impl_->min, impl_->max); }

/// A cone wider than a half space is all but the opposite cone, so the test needs only a squared cosine.
struct PZNormalAttributeFilter::Impl {
  PZVector3f direction;
  float angle;
  bool inverted = angle > Math::Pi / 2;
  float cosine = std::cos(inverted ? static_cast<float>(Math::Pi - angle) : angle);
  PZVector3d axis = PZVector3d(inverted ? -direction : direction).normalized();
};

PZNormalAttributeFilter::PZNormalAttributeFilter(const PZVector3f& direction, float angle)
    : impl_(new Impl{direction, angle}) {}
PZNormalAttributeFilter::~PZNormalAttributeFilter() = default;

bool PZNormalAttributeFilter::checkPoint(const IPZPointAttributes& point) const {
  float components[3] = {};
  point.GetNormal(components);
  const PZVector3d normal(components[0], components[1], components[2]);
  const double dot = impl_->axis.dot(normal);
  return (dot * std::abs(dot) / normal.lengthSquared() > impl_->cosine * impl_->cosine) != impl_->inverted;
}

APZAttributeFilter* PZNormalAttributeFilter::clone() const {
  return new PZNormalAttributeFilter(impl_->direction, impl_->angle);
}

APZAttributeFilter* PZNormalAttributeFilter::transformFilter(const PZTransform& transform) const {
  return new PZNormalAttributeFilter(transform.rotateOnly(impl_->direction), impl_->angle);
}

bool PZInverseAttributeFilter::checkPoint(const IPZPointAttributes& point) const {
  return !member_ || !member_->checkPoint(point);
}

APZAttributeFilter* PZInverseAttributeFilter::clone() const { return new PZInverseAttributeFilter(member_.get()); }

APZAttributeFilter* PZInverseAttributeFilter::transformFilter(const PZTransform& transform) const {
  return new PZInverseAttributeFilter(transformed(member_.get(), transform).get());
}

struct PZMultiAttributeFilter::Impl {
  SetOperation operation;
  std::vector<AttributeFilterPtr> members;
};

PZMultiAttributeFilter::PZMultiAttributeFilter(SetOperation operation) : impl_(new Impl{operation}) {}
PZMultiAttributeFilter::~PZMultiAttributeFilter() = default;

void PZMultiAttributeFilter::addFilter(const APZAttributeFilter* filter) {
  if (AttributeFilterPtr member = cloneOf(filter)) impl_->members.push_back(std::move(member));
}

bool PZMultiAttributeFilter::checkPoint(const IPZPointAttributes& point) const {
  const auto keeps = [&](const AttributeFilterPtr& member) { return member->checkPoint(point); };
  return impl_->operation == Union ? std::ranges::any_of(impl_->members, keeps)
                                   : std::ranges::all_of(impl_->members, keeps);
}

APZAttributeFilter* PZMultiAttributeFilter::clone() const {
  auto copy = std::make_unique<PZMultiAttributeFilter>(impl_->operation);
  for (const AttributeFilterPtr& member : impl_->members) copy->addFilter(member.get());
  return copy.release();
}

APZAttributeFilter* PZMultiAttributeFilter::transformFilter(const PZTransform& transform) const {
  auto moved = std::make_unique<PZMultiAttributeFilter>(impl_->operation);
  for (const AttributeFilterPtr& member : impl_->members) moved->addFilter(transformed(member.get(), transform).get());
  return moved.release();
}

}  // namespace Kestrava::Quillora::SDK::Interface
