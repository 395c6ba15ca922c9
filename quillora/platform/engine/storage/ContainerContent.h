#pragma once

#include <quillora/platform/engine/storage/PointArray.h>
#include <quillora/platform/engine/storage/ScanFormat.h>

#include <functional>
#include <vector>

namespace Kestrava::Quillora::SDK::Engine {

/// A point on its way into a container: where it lies, and where its attributes come from.
struct KeyedPoint {
  uint64_t mortonCode;
  uint64_t source;
};

/// Puts the points of one cube, given in Morton order, into level order, and notes the levels in `entry`, whose edge
/// must be set. Within a level any prefix is spread evenly.
std::vector<KeyedPoint> arrangeInLevels(std::span<const KeyedPoint> sorted, ContainerEntry& entry);

/// The same, keeping its arrays from one container to the next. The result lasts until the next call.
class LevelArranger {
 public:
  const std::vector<KeyedPoint>& arrange(std::span<const KeyedPoint> sorted, ContainerEntry& entry);

 private:
  std::vector<uint8_t> levels_;
  std::vector<KeyedPoint> byLevel_;
  std::vector<KeyedPoint> arranged_;
};

/// All that a container stores, in level order. A side array is empty when the scan does not have it.
struct ContainerContent {
  using Writer = std::function<void(std::span<const std::byte>)>;

  /// Notes the tight box and the checksums in `entry`, whose levels must be set.
  void describeIn(ContainerEntry& entry) const;

  /// Hands over the bytes in the order in which they lie in the file.
  void write(const Writer& append) const;

  PointArray points;
  std::vector<uint16_t> segmentIds;
  std::vector<double> timeStamps;
};

}  // namespace Kestrava::Quillora::SDK::Engine
