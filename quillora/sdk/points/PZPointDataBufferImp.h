#pragma once

#include <quillora/platform/engine/request/GenericPointCloudData.h>
#include <quillora/sdk/points/IPZPointDataBuffer.h>

namespace Kestrava::Quillora::SDK::Interface {

class PZPointDataBufferImp final : public IPZPointDataBuffer {
 public:
  explicit PZPointDataBufferImp(std::unique_ptr<GenericPointCloudData> data) : data_(std::move(data)) {}

  /// Releases a buffer that a host hands back and sets the pointer to null. Returns its arrays for another use.
  static std::unique_ptr<GenericPointCloudData> reclaim(IPZPointDataBuffer*& buffer) {
    auto* own = dynamic_cast<PZPointDataBufferImp*>(buffer);
    std::unique_ptr<GenericPointCloudData> data = own ? std::move(own->data_) : nullptr;
    if (buffer) std::exchange(buffer, nullptr)->Release();
    return data;
  }

  void Release() override { delete this; }

  unsigned int GetPointCount() const override { return data_->GetPoints().GetSize(); }

  // The address of the first element is null for an empty array.
  const PZVector3d* GetPositions() const override { return data_->GetPoints()[0]; }
  const PZVector3d* GetNormals() const override { return data_->GetNormals()[0]; }
  const PZVector4b* GetColors() const override { return data_->GetColors()[0]; }
  const unsigned char* GetIntensities() const override { return data_->GetIntensity()[0]; }
  const unsigned char* GetLidarClassifications() const override { return data_->GetLidarClassifications()[0]; }
  const unsigned short* GetSegmentIds() const override { return data_->GetSegmentInfo()[0]; }
  const double* GetTimeStamps() const override { return data_->GetTimeStamp()[0]; }

  PZIPointCloudData* GetPointCloudData() const override { return data_.get(); }

 private:
  std::unique_ptr<GenericPointCloudData> data_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
