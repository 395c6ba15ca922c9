#pragma once

#include <quillora/sdk/points/IPZPointAccessor.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Walks the points of a project one by one, container by container, and writes changes to them into the scan files.
/// Changed attributes are written when the collection leaves their container or is deleted; removals wait for `Commit`.
/// The host deletes it, and uses it from one thread at a time.
class QUILLORA_API IPZPointCollection {
 public:
  virtual ~IPZPointCollection() = default;

  /// Goes to the first point; false when there is none. A new collection stands before it.
  virtual bool Reset() = 0;

  /// False at the end. Passes over points that are clipped, in a hidden region, deleted or marked for removal.
  virtual bool MoveNext() = 0;
  virtual bool IsDone() const = 0;

  /// Reaches only points that are in memory, such as those that a view shows, and any point of a container with marks
  /// for removal. Clipped and marked points count. For any other id it answers false and stays where it is.
  virtual bool MoveTo(unsigned long long id) = 0;

  /// (scan index << 48) + (container index << 24) + point index. Removing points renumbers those of their container.
  virtual unsigned long long GetCurrentId() const = 0;

  /// Valid until the next move. Null when the collection stands on no point.
  virtual IPZPointAccessor* GetCurrentPoint() = 0;

  /// Writes what is unwritten, removes the marked points for good, and calls `Reset`: `IsDone` then tells whether any
  /// point is left. False when anything since the last `Commit` could not be written: the log says why, and those
  /// containers stay as they were.
  virtual bool Commit() = 0;
};

}  // namespace Kestrava::Quillora::SDK::Interface
