#pragma once

#include <quillora/platform/utility/Memory.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

namespace Kestrava::Brimvale::Common {

/// The growable array of the API. Its storage lives on the library's heap, and every slot up to the capacity is
/// constructed. Growth past what 32 bits can count answers false and changes nothing.
template <class T>
class PZBuffer {
 public:
  static constexpr unsigned MaxSize = std::numeric_limits<unsigned>::max();

  PZBuffer() = default;
  explicit PZBuffer(unsigned capacity) { Reserve(capacity); }
  PZBuffer(const PZBuffer& other) : PZBuffer() { *this = other; }
  PZBuffer(PZBuffer&& other) noexcept { Swap(other); }
  ~PZBuffer() { Cleanup(); }

  /// The capacity never shrinks.
  PZBuffer& operator=(const PZBuffer& other) {
    if (this == &other) return *this;
    Resize(other.size_);
    std::copy(other.begin(), other.end(), data_);
    return *this;
  }
  PZBuffer& operator=(PZBuffer&& other) noexcept {
    PZBuffer(std::move(other)).Swap(*this);
    return *this;
  }

  T* GetData() const { return data_; }
  unsigned GetSize() const { return size_; }
  unsigned GetCapacity() const { return capacity_; }
  bool Empty() const { return size_ == 0; }

  /// The address of an element, or null past the end.
  T* operator[](unsigned index) { return index < size_ ? data_ + index : nullptr; }
  const T* operator[](unsigned index) const { return index < size_ ? data_ + index : nullptr; }
  T* GetTail() { return GetTailHelper(); }
  const T* GetTail() const { return GetTailHelper(); }
  T* GetTailHelper() const { return size_ > 0 ? data_ + size_ - 1 : nullptr; }

  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  /// What is appended may lie in the buffer itself.
  bool Append(const T& value) { return append(&value, 1, std::max<uint64_t>(1, uint64_t{2} * capacity_)); }
  bool Append(const T* values, unsigned count) { return append(values, count, 2 * (uint64_t{size_} + count)); }

  void Reserve(unsigned capacity) {
    if (capacity > capacity_) copyWithCapacity(capacity).Swap(*this);
  }

  /// New elements are whatever their slots hold.
  void Resize(unsigned size) {
    Reserve(size);
    size_ = size;
  }
  void Resize(unsigned size, T fill) {
    const unsigned kept = std::min(size_, size);
    Resize(size);
    std::fill(data_ + kept, end(), fill);
  }

  /// Like `Resize`, but fresh slots are left unset: a large array is then touched only once, by whoever fills it.
  void ResizeForOverwrite(unsigned size) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (size > capacity_) {
      PZBuffer larger;
      larger.data_ = allocate(size);
      larger.capacity_ = size;
      std::copy(begin(), end(), larger.data_);
      Swap(larger);
    }
    size_ = size;
  }

  /// Keeps the storage.
  void Reset() { size_ = 0; }

  /// Frees the storage.
  void Cleanup() {
    std::destroy_n(data_, capacity_);
    if (data_) Memory::release(std::exchange(data_, nullptr));
    size_ = capacity_ = 0;
  }

  /// Moves the last element into the gap.
  void RemoveFast(unsigned index) {
    if (index < size_ && index != --size_) data_[index] = data_[size_];
  }
  void RemoveFast(const T& value) requires(!std::is_arithmetic_v<T>) { RemoveFast(FindIndex(value)); }

  /// Keeps the order of the others.
  void RemoveStable(unsigned index) {
    if (index >= size_) return;
    std::copy(data_ + index + 1, end(), data_ + index);
    --size_;
  }
  void RemoveStable(const T& value) requires(!std::is_arithmetic_v<T>) { RemoveStable(FindIndex(value)); }

  /// The size when no element is equal.
  unsigned FindIndex(const T& value) const { return static_cast<unsigned>(std::find(begin(), end(), value) - begin()); }

  bool operator==(const PZBuffer& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

  void Swap(PZBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  // A buffer of pointers, such as a query's filters, holds the pointers themselves.
  // NOLINTNEXTLINE(bugprone-sizeof-expression)
  static T* allocate(unsigned count) { return static_cast<T*>(Memory::allocate(sizeof(T) * count)); }

  PZBuffer copyWithCapacity(unsigned capacity) const {
    PZBuffer copy;
    copy.data_ = allocate(capacity);
    std::uninitialized_value_construct_n(copy.data_, capacity);
    copy.capacity_ = capacity;
    copy.size_ = size_;
    std::copy(begin(), end(), copy.data_);
    return copy;
  }

  bool append(const T* values, unsigned count, uint64_t grownCapacity) {
    if (count > MaxSize - size_) return false;
    PZBuffer outgrown;  // `values` may point into it
    if (size_ + count > capacity_) {
      outgrown = copyWithCapacity(static_cast<unsigned>(std::min<uint64_t>(grownCapacity, MaxSize)));
      Swap(outgrown);
    }
    std::copy_n(values, count, end());
    size_ += count;
    return true;
  }

  T* data_ = nullptr;
  unsigned size_ = 0;
  unsigned capacity_ = 0;
};

}  // namespace Kestrava::Brimvale::Common
