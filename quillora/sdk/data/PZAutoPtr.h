#pragma once

#include <quillora/platform/utility/Api.h>

#include <utility>

namespace Kestrava::Quillora::SDK::Interface {

/// Holds one reference to an `APZRefObject`. One handle belongs to one thread at a time.
template <class T, class Pointer = T*>
class PZAutoPtr {
 public:
  PZAutoPtr() = default;
  PZAutoPtr(Pointer object) : object_(object) { Inc(object_); }
  PZAutoPtr(const PZAutoPtr& other) : PZAutoPtr(other.object_) {}
  ~PZAutoPtr() { Dec(object_); }

  PZAutoPtr& operator=(Pointer object) {
    Assign(object);
    return *this;
  }
  PZAutoPtr& operator=(const PZAutoPtr& other) { return *this = other.object_; }

  void Assign(Pointer object) const {
    Inc(object);
    Dec(std::exchange(object_, object));
  }

  Pointer Get() const { return object_; }
  Pointer operator->() const { return object_; }
  T& operator*() const { return *object_; }
  operator Pointer() const { return object_; }
  bool IsNull() const { return !object_; }

  static void Inc(Pointer object) {
    if (object) object->IncRefCount();
  }
  static void Dec(Pointer object) {
    if (object) object->DecRefCount();
  }

 private:
  mutable Pointer object_ = nullptr;
};

}  // namespace Kestrava::Quillora::SDK::Interface
