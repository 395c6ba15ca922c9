#pragma once

#include <quillora/platform/engine/cloud/PointCloudProject.h>
#include <quillora/platform/engine/request/ContainerScratch.h>
#include <quillora/platform/engine/request/PZIPointCloudData.h>

namespace Kestrava::Quillora::SDK::Engine {

/// The output arrays of a request: `prepare`, `append` container by container, `finish`.
class GenericPointCloudData final : public PZIPointCloudData {
 public:
  /// Sizes the arrays once, keeping storage that is large enough. `attributes` are the `ScanFlag`s asked for; those
  /// that none of `scans` has are left out. Throws `std::length_error` for more points than a buffer can count.
  void prepare(uint64_t capacity, uint32_t attributes, const ScanList& scans);

  /// Decodes points of `scratch` into the host's frame, from `first` on, as many as asked for and as there is room for.
  /// Returns how many those were.
  uint32_t append(const ContainerScratch& scratch, uint32_t first, uint32_t count, const VoxelTreeRunTime& scan);

  uint32_t getRoom() const { return points_.GetSize() - size_; }

  /// Cuts the arrays to what was appended.
  void finish();

  const PZBuffer<PZVector3d>& GetPoints() const override { return points_; }
  HasResult HasNormal() const override { return has(ScanFlag::Normals); }
  const PZBuffer<PZVector3d>& GetNormals() const override { return normals_; }
  HasResult HasLidarClassification() const override { return has(ScanFlag::Classification); }
  const PZBuffer<unsigned char>& GetLidarClassifications() const override { return classifications_; }
  HasResult HasPrimitiveClassification() const override { return HasResult::Absent; }
  const PZBuffer<unsigned char>& GetPrimitiveClassifications() const override;
  HasResult HasColor() const override { return has(ScanFlag::Color); }
  const PZBuffer<PZVector4b>& GetColors() const override { return colors_; }
  HasResult HasIntensity() const override { return has(ScanFlag::Intensity); }
  const PZBuffer<unsigned char>& GetIntensity() const override { return intensities_; }
  HasResult HasSegmentInfo() const override { return has(ScanFlag::Segments); }
  const PZBuffer<unsigned short>& GetSegmentInfo() const override { return segmentIds_; }
  HasResult HasTimeStamp() const override { return has(ScanFlag::TimeStamps); }
  const PZBuffer<double>& GetTimeStamp() const override { return timeStamps_; }

 private:
  HasResult has(uint32_t flag) const;
  void resize(uint32_t size);

  template <class Record>
  void decode(std::span<const Record> records, const PZVector3d& corner, const VoxelTreeRunTime& scan);

  uint32_t inSomeScan_ = 0;
  uint32_t inEveryScan_ = 0;
  uint32_t size_ = 0;

  PZBuffer<PZVector3d> points_;
  PZBuffer<PZVector3d> normals_;
  PZBuffer<unsigned char> classifications_;
  PZBuffer<PZVector4b> colors_;
  PZBuffer<unsigned char> intensities_;
  PZBuffer<unsigned short> segmentIds_;
  PZBuffer<double> timeStamps_;
};

}  // namespace Kestrava::Quillora::SDK::Engine
