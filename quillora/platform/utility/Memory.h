#pragma once

#include <quillora/platform/utility/Api.h>

#include <cstddef>

/// The library's own heap, for blocks that a host may come to free.
namespace Kestrava::Brimvale::Utility::Memory {

/// Uninitialised storage; throws `std::bad_alloc`. A large block asks for huge pages, since first touching memory
/// costs far more than filling it.
QUILLORA_API void* allocate(size_t bytes);
QUILLORA_API void release(void* block) noexcept;

}  // namespace Kestrava::Brimvale::Utility::Memory
