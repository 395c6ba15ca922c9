#include <quillora/platform/engine/storage/Checksum.h>

#include <xxhash.h>

#if defined(__x86_64__) && __has_include(<xxh_x86dispatch.h>)
#define QUILLORA_WIDE_CHECKSUM
#include <immintrin.h>
#include <xxh_x86dispatch.h>  // the same XXH3, on the widest vectors that the processor has
#endif

namespace Kestrava::Quillora::SDK::Engine {

#ifdef QUILLORA_WIDE_CHECKSUM
/// xxHash leaves the upper halves of the vector registers in use, which makes all later floating-point work on the
/// thread several times slower.
__attribute__((target("avx"))) static void releaseWideRegisters() { _mm256_zeroupper(); }
#endif

uint64_t checksumOf(std::span<const std::byte> bytes) {
#ifdef QUILLORA_WIDE_CHECKSUM
  // Its first call chooses the variant, which is not safe from two threads.
  [[maybe_unused]] static const uint64_t chosen = XXH3_64bits(std::array<char, 1024>().data(), 1024);
  const uint64_t checksum = XXH3_64bits(bytes.data(), bytes.size());
  if (__builtin_cpu_supports("avx")) releaseWideRegisters();
  return checksum;
#else
  return XXH3_64bits(bytes.data(), bytes.size());
#endif
}

}  // namespace Kestrava::Quillora::SDK::Engine
