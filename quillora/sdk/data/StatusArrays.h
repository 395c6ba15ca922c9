#pragma once

#include <quillora/project/viewstate/ViewState3D.h>
#include <quillora/sdk/data/ProjectInfo.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

namespace Kestrava::Quillora::SDK::Interface {

/// The entries that a view state's statuses are made from, with the table that their ids lie in.
struct StatusSource {
  std::shared_ptr<const StatusIds> ids;
  std::vector<ViewStatus> entries;

  bool operator==(const StatusSource& other) const = default;
};

/// The status arrays of the view-state records of one project, for its scans or for its regions. A status takes 1,028
/// bytes and a record has one for each scan or region, so records made from the same entries share one array, and
/// the arrays of the whole process together take at most `Budget`. Use it from one thread at a time.
class StatusArrays {
 public:
  static constexpr size_t Budget = size_t{256} << 20;

  StatusArrays() = default;
  StatusArrays(const StatusArrays&) = delete;
  StatusArrays& operator=(const StatusArrays&) = delete;

  /// The array of `count` statuses for `source`: that of a record made from the same, or else a new one that `fill`
  /// fills. Null when a new one would take the arrays of the process past `Budget` and `mayRefuse`. Each array that
  /// this gives is given back through `release`, and is never written to once filled.
  PZStatus* acquire(StatusSource source, size_t count, const std::function<void(PZStatus*)>& fill, bool mayRefuse);

  /// Null is ignored.
  void release(const PZStatus* array);

 private:
  /// Bytes counted against the budget while it lives.
  class Reservation {
   public:
    /// Is refused, and counts nothing, when the bytes would pass the budget and `mayRefuse`.
    Reservation(size_t bytes, bool mayRefuse);
    Reservation(Reservation&& other) noexcept
        : bytes_(std::exchange(other.bytes_, 0)), isGranted_(std::exchange(other.isGranted_, false)) {}
    Reservation& operator=(Reservation&&) = delete;
    ~Reservation();

    bool isGranted() const { return isGranted_; }

   private:
    size_t bytes_ = 0;
    bool isGranted_ = false;
  };

  struct SourceHash {
    size_t operator()(const StatusSource& source) const;
  };

  struct Shared {
    Reservation reservation;
    std::unique_ptr<PZStatus[]> array;
    size_t users = 1;
  };

  using BySource = std::unordered_map<StatusSource, Shared, SourceHash>;

  BySource bySource_;
  std::unordered_map<const PZStatus*, const StatusSource*> sources_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
