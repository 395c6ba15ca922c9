#pragma once

#include <quillora/platform/common/PZVector.h>

#include <cstdint>

/// Morton codes interleave three coordinates of up to 21 bits, x in the lowest bit. Sorting by them keeps the points of
/// every octree cell together.
namespace Kestrava::Quillora::SDK::Engine::Morton {

constexpr uint64_t spread(uint64_t bits) {
  bits = (bits | bits << 32) & 0x001F00000000FFFF;
  bits = (bits | bits << 16) & 0x001F0000FF0000FF;
  bits = (bits | bits << 8) & 0x100F00F00F00F00F;
  bits = (bits | bits << 4) & 0x10C30C30C30C30C3;
  return (bits | bits << 2) & 0x1249249249249249;
}

constexpr uint32_t gather(uint64_t bits) {
  bits &= 0x1249249249249249;
  bits = (bits | bits >> 2) & 0x10C30C30C30C30C3;
  bits = (bits | bits >> 4) & 0x100F00F00F00F00F;
  bits = (bits | bits >> 8) & 0x001F0000FF0000FF;
  bits = (bits | bits >> 16) & 0x001F00000000FFFF;
  return static_cast<uint32_t>(bits | bits >> 32);
}

constexpr uint64_t encode(const PZVector3T<uint32_t>& p) { return spread(p.x) | spread(p.y) << 1 | spread(p.z) << 2; }
constexpr PZVector3T<uint32_t> decode(uint64_t code) { return {gather(code), gather(code >> 1), gather(code >> 2)}; }

}  // namespace Kestrava::Quillora::SDK::Engine::Morton
