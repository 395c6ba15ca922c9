/*
 * Destroys an object when its last reference goes, and has Memory provide and take back its
 * storage.
 */
#include <quillora/platform/utility/Memory.h>
#include <quillora/sdk/data/APZRefObject.h>

namespace Kestrava::Quillora::SDK::Interface {

APZRefObject::~APZRefObject() = default;

void APZRefObject::IncRefCount() { count_.Increment(); }

// Tests the result of the decrement itself: by the time count_ was read again, another thread
// could have changed it or destroyed the object.
void APZRefObject::DecRefCount() {
  if (count_.Decrement() == 0) delete this;
}

void* APZRefObject::operator new(size_t size) { return Memory::allocate(size); }
void* APZRefObject::operator new[](size_t size) { return Memory::allocate(size); }
void APZRefObject::operator delete(void* block) { Memory::release(block); }
void APZRefObject::operator delete[](void* block) { Memory::release(block); }

}  // namespace Kestrava::Quillora::SDK::Interface
