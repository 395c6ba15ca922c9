#pragma once

#include <quillora/platform/common/PZVector.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Reads and changes one point. It belongs to the collection that handed it out.
class QUILLORA_API IPZPointAccessor {
 public:
  /// Three doubles, in the frame that points are delivered in.
  virtual const double* GetPosition() const = 0;

  /// Alpha is 255 when read, and ignored when set.
  virtual PZVector4b GetColor() const = 0;
  virtual unsigned char GetIntensity() const = 0;

  /// Along the scan's own axes.
  virtual PZVector3d GetNormal() const = 0;
  virtual unsigned char GetLidarClassification() const = 0;
  virtual bool IsFiltered() const = 0;

  virtual void SetColor(const PZVector4b& color) = 0;
  virtual void SetIntensity(unsigned char intensity) = 0;
  virtual void SetNormal(const PZVector3d& normal) = 0;

  /// A terrestrial point has no room for a classification, and stays at 0.
  virtual void SetLidarClassification(unsigned char classification) = 0;

  /// Marks the point for removal, or takes the mark back.
  virtual void SetFiltered(bool filtered) = 0;

 protected:
  ~IPZPointAccessor() = default;
};

}  // namespace Kestrava::Quillora::SDK::Interface
