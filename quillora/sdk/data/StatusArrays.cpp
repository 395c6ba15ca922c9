#include <quillora/sdk/data/StatusArrays.h>

#include <atomic>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// What the arrays of every project of the process take.
std::atomic<size_t> heldBytes{0};

}  // namespace

StatusArrays::Reservation::Reservation(size_t bytes, bool mayRefuse) {
  size_t before = heldBytes.load();
  do {
    if (mayRefuse && bytes > Budget - std::min(before, Budget)) return;
  } while (!heldBytes.compare_exchange_weak(before, before + bytes));
  bytes_ = bytes;
  isGranted_ = true;
}

StatusArrays::Reservation::~Reservation() { heldBytes -= bytes_; }

size_t StatusArrays::SourceHash::operator()(const StatusSource& source) const {
  size_t hash = std::hash<const void*>()(source.ids.get());
  for (const auto& [id, visible] : source.entries)
    hash = (hash ^ std::hash<const void*>()(id) ^ size_t{visible}) * 0x100000001b3;
  return hash;
}

PZStatus* StatusArrays::acquire(StatusSource source, size_t count, const std::function<void(PZStatus*)>& fill,
                                bool mayRefuse) {
  // Without entries every status is visible, whatever the table.
  if (source.entries.empty()) source.ids = nullptr;
  if (const auto known = bySource_.find(source); known != bySource_.end()) {
    ++known->second.users;
    return known->second.array.get();
  }

  Reservation reservation(count * sizeof(PZStatus), mayRefuse);
  if (!reservation.isGranted()) return nullptr;
  Shared shared{.reservation = std::move(reservation), .array = std::make_unique<PZStatus[]>(count)};
  fill(shared.array.get());
  PZStatus* const array = shared.array.get();
  const auto made = bySource_.emplace(std::move(source), std::move(shared)).first;
  try {
    sources_.emplace(array, &made->first);
  } catch (...) {
    bySource_.erase(made);
    throw;
  }
  return array;
}

void StatusArrays::release(const PZStatus* array) {
  if (!array) return;
  const auto user = sources_.find(array);
  if (user == sources_.end()) return;
  const auto shared = bySource_.find(*user->second);
  if (--shared->second.users > 0) return;
  sources_.erase(user);
  bySource_.erase(shared);
}

}  // namespace Kestrava::Quillora::SDK::Interface
