#pragma once

#include <quillora/platform/utility/Api.h>

#include <atomic>
#include <cstdint>

namespace Kestrava::Quillora::SDK::Interface {

/// A counter that any thread may change. It holds 32 bits, also as `PZAtomic<long>`.
template <class T>
class PZAtomic {
 public:
  PZAtomic() = default;
  PZAtomic(const T& value) : value_(static_cast<int32_t>(value)) {}
  PZAtomic(const PZAtomic& other) : value_(other.value_.load()) {}

  T operator=(const T& value) { return value_ = static_cast<int32_t>(value); }
  PZAtomic& operator=(const PZAtomic& other) {
    value_ = other.value_.load();
    return *this;
  }

  /// Both return the new value.
  T Increment() { return ++value_; }
  T Decrement() { return --value_; }

  operator T() const { return value_; }

 private:
  std::atomic<int32_t> value_ = 0;
};

}  // namespace Kestrava::Quillora::SDK::Interface
