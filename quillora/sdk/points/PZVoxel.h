#pragma once

#include <quillora/sdk/points/PZPoint.h>

namespace Kestrava::Quillora::SDK::Engine {
class VoxelContainer;
}

namespace Kestrava::Quillora::SDK::Interface {

/// Names one cube of a scan, for as long as its project is open. Its points lie in levels from coarse to fine; a count
/// for a level includes the levels before it, and a level past the last means the last. A handle that names nothing
/// gives the empty answers: -1, 0, null, false.
class QUILLORA_API PZVoxel {
 public:
  PZVoxel() = default;
  explicit PZVoxel(VoxelContainer* container) : container_(container) {}

  bool operator==(const PZVoxel&) const = default;

  /// -1 when nothing is loaded.
  int GetLoadedLOD() const;
  unsigned int GetLoadedPointCount() const;
  int GetMaximumLOD() const;
  unsigned int GetPointCount(int level) const;

  /// The corners of the cube, in metres in the scan's own frame.
  PZVector3d GetMinExtent() const;
  PZVector3d GetMaxExtent() const;

  /// The region that all of it lies in: 0 for none, 1 + the position of a layer, or 61 for deleted. -1 when it may
  /// reach into several.
  int GetRegionIndex() const;

  /// Hold this lock while you read an array of points that another thread could load or unload.
  void LockForReadPoints() const;
  void UnlockForReadPoints() const;

  /// The points that are loaded, up to `maxLevel`. The array lasts until the voxel next loads or unloads, and is null
  /// for the other kind of scan.
  const PZPointTerrestrial* GetPoints(int& level, unsigned int& count) const;
  const PZPointTerrestrial* GetPoints(int maxLevel, int& level, unsigned int& count) const;
  const PZPointLidar* GetLidarPoints(int& level, unsigned int& count) const;
  const PZPointLidar* GetLidarPoints(int maxLevel, int& level, unsigned int& count) const;

  /// The same, loading from the file first. Null and 0 when that fails. `count` is that of `level` only while the
  /// caller holds `LockForReadPoints` from before the call until it has read the points: without the lock, a query's
  /// worker or the cache may unload the voxel between the load and the count, and `count` is then that of the lower
  /// level that is left, or 0 with null, and nothing says so. Compare it with `GetPointCount(level)`.
  const PZPointTerrestrial* ForceGetPoints(int level, unsigned int& count) const;
  const PZPointLidar* ForceGetLidarPoints(int level, unsigned int& count) const;

  void UnloadPoints();

  /// For a host that reads the file itself: the bytes that raise `loadedLevel` to `level`.
  void GetLoadInfo(int level, int& loadedLevel, long long& position, int& size) const;

  /// Loads those bytes. False, loading nothing, when they are not those or the loaded level has changed meanwhile.
  bool LoadPointsFromRawData(int level, int loadedLevel, const void* bytes, int size);

 private:
  VoxelContainer* container_ = nullptr;
};

}  // namespace Kestrava::Quillora::SDK::Interface
