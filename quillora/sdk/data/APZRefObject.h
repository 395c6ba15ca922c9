#pragma once

#include <quillora/sdk/data/PZAtomic.h>

#include <cstddef>

namespace Kestrava::Quillora::SDK::Interface {

/// An object that counts its references, from any thread. It starts with none: whoever creates it takes the first, and
/// whoever gives up the last destroys it.
class QUILLORA_API APZRefObject {
 public:
  APZRefObject() = default;

  /// A copy has references of its own.
  APZRefObject(const APZRefObject&) {}
  APZRefObject& operator=(const APZRefObject&) { return *this; }
  virtual ~APZRefObject();

  void IncRefCount();
  void DecRefCount();
  long RefCount() const { return count_; }

  /// On the library's heap.
  static void* operator new(size_t size);
  static void* operator new[](size_t size);
  static void operator delete(void* block);
  static void operator delete[](void* block);

 protected:
  /// Takes back an `IncRefCount` without ever destroying the object.
  void forgetReference() { count_.Decrement(); }

 private:
  PZAtomic<long> count_;
};

}  // namespace Kestrava::Quillora::SDK::Interface
