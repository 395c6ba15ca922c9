#pragma once

#include <quillora/platform/common/PZBuffer.h>
#include <quillora/platform/common/PZVector.h>

namespace Kestrava::Quillora::SDK::Engine {

/// The points that a request produced, the same as its `IPZPointDataBuffer`'s arrays: positions in metres and unit
/// normals, both in the frame that the host sees, and time stamps as the scan was built with them. An attribute's array
/// is empty or has one entry for each point. It lives as long as that buffer.
class QUILLORA_API PZIPointCloudData {
 public:
  /// With `Partly`, the points of the scans that lack the attribute have a neutral value: black, 0, a zero normal, no
  /// segment.
  enum class HasResult { Wholly = 0, Partly = 1, Absent = 2 };

  virtual ~PZIPointCloudData() = default;

  virtual const PZBuffer<PZVector3d>& GetPoints() const = 0;
  virtual HasResult HasNormal() const = 0;
  virtual const PZBuffer<PZVector3d>& GetNormals() const = 0;
  virtual HasResult HasLidarClassification() const = 0;
  virtual const PZBuffer<unsigned char>& GetLidarClassifications() const = 0;

  /// Scan files store no primitive classification, so it is always absent.
  virtual HasResult HasPrimitiveClassification() const = 0;
  virtual const PZBuffer<unsigned char>& GetPrimitiveClassifications() const = 0;

  virtual HasResult HasColor() const = 0;
  virtual const PZBuffer<PZVector4b>& GetColors() const = 0;
  virtual HasResult HasIntensity() const = 0;
  virtual const PZBuffer<unsigned char>& GetIntensity() const = 0;
  virtual HasResult HasSegmentInfo() const = 0;
  virtual const PZBuffer<unsigned short>& GetSegmentInfo() const = 0;
  virtual HasResult HasTimeStamp() const = 0;
  virtual const PZBuffer<double>& GetTimeStamp() const = 0;
};

}  // namespace Kestrava::Quillora::SDK::Engine
