/*
 * Reads and edits one packed record in place, through the pointer that `moveTo` sets. Apart from
 * `GetPosition`, the getters and setters follow that pointer unchecked, so `moveTo` must come
 * first and the record must stay where it is. Attribute setters go through `change`, which raises
 * a flag that `takeModified` reads and clears.
 */
#pragma once

#include <quillora/platform/common/NormalUtils.h>
#include <quillora/platform/engine/storage/PointRecords.h>
#include <quillora/sdk/points/IPZPointAccessor.h>

#include <utility>

namespace Kestrava::Quillora::SDK::Interface {

template <class Record>
class GenericPointAccessor final : public IPZPointAccessor {
 public:
  void moveTo(Record& point, const PZVector3d& position) {
    point_ = &point;
    position_ = position;
  }

  /// Whether an attribute of any point has changed since this was last asked. The mark for removal is no attribute.
  bool takeModified() { return std::exchange(modified_, false); }

  const double* GetPosition() const override { return position_.data(); }
  PZVector4b GetColor() const override { return colorOf(point_->getRGBA()); }
  unsigned char GetIntensity() const override { return intensityOf(point_->getRGBA()); }
  PZVector3d GetNormal() const override { return PZVector3d(NormalUtils::normalForIndex(point_->getNormalIndex())); }
  unsigned char GetLidarClassification() const override { return point_->getLidarClassification(); }
  bool IsFiltered() const override { return point_->isFiltered(); }

  void SetColor(const PZVector4b& color) override {
    // Colour and intensity share one packed value, so each of the two setters passes the other's
    // present value back in.
    change([&] { point_->setRGBA(packRGBA(color, GetIntensity())); });
  }
  void SetIntensity(unsigned char intensity) override {
    change([&] { point_->setRGBA(packRGBA(GetColor(), intensity)); });
  }
  void SetNormal(const PZVector3d& normal) override {
    change([&] { point_->setNormalIndex(NormalUtils::indexForNormal(PZVector3f(normal.normalized()))); });
  }
  void SetLidarClassification([[maybe_unused]] unsigned char classification) override {
    if constexpr (std::is_same_v<Record, VoxelLidarPoint>)
      change([&] { point_->setLidarClassification(classification); });
  }
  void SetFiltered(bool filtered) override { point_->setFiltered(filtered); }

 private:
  template <class Edit>
  void change(Edit edit) {
    const Record before = *point_;
    edit();
    // Compares whole records, so setting the value already there counts as no change. A raised
    // flag stays up, even if a later edit changes nothing.
    modified_ = modified_ || *point_ != before;
  }

  Record* point_ = nullptr;
  PZVector3d position_;
  bool modified_ = false;
};

}  // namespace Kestrava::Quillora::SDK::Interface
