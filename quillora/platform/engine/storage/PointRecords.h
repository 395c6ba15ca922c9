#pragma once

#include <quillora/platform/common/PZVector.h>

#include <cstdint>

namespace Kestrava::Quillora::SDK::Engine {

constexpr double Millimetre = 0.001;

/// The region of a point that no request, traversal or view ever delivers.
constexpr uint8_t DeletedRegion = 61;

/// The segment id of a point that lies in no segment.
constexpr uint16_t NoSegment = 65535;

/// `Width` bits of a record's word, from bit `First` up.
template <int First, int Width>
struct BitField {
  static constexpr uint32_t Mask = (uint32_t{1} << Width) - 1;

  static constexpr uint32_t get(uint32_t word) { return word >> First & Mask; }
  static constexpr void set(uint32_t& word, uint32_t value) {
    word = (word & ~(Mask << First)) | (value & Mask) << First;
  }
};

// The two records have the same operations, so that one template serves both kinds of scan. Coordinates are
// millimetres from the container's minimum corner. The RGBA word has red in its lowest byte and the intensity in its
// highest. The region and the clipped and filtered flags are marks: they live in memory only.

/// The 12-byte point of a terrestrial scan. It has no room for a classification.
class VoxelTerrestialPoint {
 public:
  template <class T>
  PZVector3T<T> getMillimetres() const {
    return PZVector3T<T>(PZVector3T<int>(X::get(first_), Y::get(first_), Z::get(second_)));
  }
  PZVector3f getWorldCoord() const { return getMillimetres<float>(); }
  void setWorldCoord(uint32_t x, uint32_t y, uint32_t z) {
    X::set(first_, x);
    Y::set(first_, y);
    Z::set(second_, z);
  }

  uint32_t getRGBA() const { return __builtin_bswap32(color_); }
  void setRGBA(uint32_t rgba) { color_ = __builtin_bswap32(rgba); }
  unsigned getNormalIndex() const { return Normal::get(second_); }
  void setNormalIndex(unsigned index) { Normal::set(second_, index); }
  uint8_t getLidarClassification() const { return 0; }

  uint8_t getRegionIndex() const { return Region::get(first_); }
  void setRegionIndex(uint8_t region) { Region::set(first_, region); }
  bool isDeleted() const { return getRegionIndex() == DeletedRegion; }
  bool isClipped() const { return Clipped::get(second_); }
  void setClipped(bool clipped) { Clipped::set(second_, clipped); }
  bool isFiltered() const { return Filtered::get(second_); }
  void setFiltered(bool filtered) { Filtered::set(second_, filtered); }

  bool operator==(const VoxelTerrestialPoint&) const = default;

 private:
  using X = BitField<0, 12>;
  using Y = BitField<12, 12>;
  using Region = BitField<24, 8>;
  uint32_t first_ = 0;

  using Z = BitField<0, 12>;
  using Normal = BitField<12, 14>;
  using Clipped = BitField<26, 1>;
  using Filtered = BitField<27, 1>;
  uint32_t second_ = 0;

  uint32_t color_ = 0;
};

/// The 20-byte point of a lidar scan.
class VoxelLidarPoint {
 public:
  template <class T>
  PZVector3T<T> getMillimetres() const {
    return PZVector3T<T>(position_);
  }
  PZVector3f getWorldCoord() const { return position_; }
  void setWorldCoord(uint32_t x, uint32_t y, uint32_t z) { position_ = PZVector3f(PZVector3T<uint32_t>(x, y, z)); }

  uint32_t getRGBA() const { return color_; }
  void setRGBA(uint32_t rgba) { color_ = rgba; }
  unsigned getNormalIndex() const { return Normal::get(bits_); }
  void setNormalIndex(unsigned index) { Normal::set(bits_, index); }
  uint8_t getLidarClassification() const { return Classification::get(bits_); }
  void setLidarClassification(uint8_t classification) { Classification::set(bits_, classification); }

  uint8_t getRegionIndex() const { return Region::get(bits_); }
  void setRegionIndex(uint8_t region) { Region::set(bits_, region); }
  bool isDeleted() const { return getRegionIndex() == DeletedRegion; }
  bool isClipped() const { return Clipped::get(bits_); }
  void setClipped(bool clipped) { Clipped::set(bits_, clipped); }
  bool isFiltered() const { return Filtered::get(bits_); }
  void setFiltered(bool filtered) { Filtered::set(bits_, filtered); }

  bool operator==(const VoxelLidarPoint&) const = default;

 private:
  PZVector3f position_;
  uint32_t color_ = 0;

  using Normal = BitField<0, 14>;
  using Classification = BitField<14, 8>;
  using Region = BitField<22, 8>;
  using Clipped = BitField<30, 1>;
  using Filtered = BitField<31, 1>;
  uint32_t bits_ = 0;
};

static_assert(sizeof(VoxelTerrestialPoint) == 12 && sizeof(VoxelLidarPoint) == 20);

constexpr uint32_t packRGBA(const PZVector4b& color, uint8_t intensity) {
  return color.x | color.y << 8 | color.z << 16 | uint32_t{intensity} << 24;
}

/// Red, green, blue and the intensity.
constexpr PZVector4b unpackRGBA(uint32_t rgba) {
  return {static_cast<uint8_t>(rgba), static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba >> 16),
          static_cast<uint8_t>(rgba >> 24)};
}

constexpr uint8_t intensityOf(uint32_t rgba) { return rgba >> 24; }

/// The colour, fully opaque.
constexpr PZVector4b colorOf(uint32_t rgba) { return unpackRGBA(rgba | 0xFF000000); }

/// A point's position in its scan's frame, given its container's minimum corner.
template <class Record>
PZVector3d positionOf(const Record& point, const PZVector3d& corner) {
  return corner + point.template getMillimetres<double>() * Millimetre;
}

template <class Record>
void clearMarks(Record& point) {
  point.setRegionIndex(0);
  point.setClipped(false);
  point.setFiltered(false);
}

}  // namespace Kestrava::Quillora::SDK::Engine
