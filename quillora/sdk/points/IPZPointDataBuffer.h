#pragma once

#include <quillora/platform/engine/request/PZIPointCloudData.h>

namespace Kestrava::Quillora::SDK::Interface {

/// The arrays that a request can ask for beside the positions.
struct PZAttribute {
  enum : unsigned int {
    Intensity = 1,
    LidarClassification = 2,
    Color = 4,
    Normal = 8,
    SegmentId = 16,
    TimeStamp = 32,
    All = 63,
  };
};

/// A block of points, which lives until `Release`, whatever becomes of the project. An array is null when it is empty,
/// was not asked for or is in none of the scans; otherwise it has one entry for each point.
class QUILLORA_API IPZPointDataBuffer {
 public:
  virtual ~IPZPointDataBuffer() = default;

  /// Destroys the buffer with its arrays.
  virtual void Release() = 0;

  virtual unsigned int GetPointCount() const = 0;
  virtual const PZVector3d* GetPositions() const = 0;

  /// Unit vectors in the frame of the positions.
  virtual const PZVector3d* GetNormals() const = 0;

  /// Red, green, blue and an alpha of 255.
  virtual const PZVector4b* GetColors() const = 0;
  virtual const unsigned char* GetIntensities() const = 0;
  virtual const unsigned char* GetLidarClassifications() const = 0;

  /// 65535 for a point in no segment.
  virtual const unsigned short* GetSegmentIds() const = 0;
  virtual const double* GetTimeStamps() const = 0;

  /// It stays the buffer's.
  virtual PZIPointCloudData* GetPointCloudData() const = 0;
};

}  // namespace Kestrava::Quillora::SDK::Interface
