/*
 * Computes a 64-bit checksum over raw bytes, or over a vector's records by viewing their storage
 * as bytes, padding included.
 */
#pragma once

#include <quillora/platform/utility/Api.h>

#include <cstdint>
#include <span>
#include <vector>

namespace Kestrava::Quillora::SDK::Engine {

/// The 64-bit XXH3.
uint64_t checksumOf(std::span<const std::byte> bytes);

template <class Record>
uint64_t checksumOf(const std::vector<Record>& records) {
  return checksumOf(std::as_bytes(std::span(records)));
}

}  // namespace Kestrava::Quillora::SDK::Engine
