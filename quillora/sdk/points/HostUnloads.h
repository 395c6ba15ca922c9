#pragma once

#include <cstdint>

namespace Kestrava::Quillora::SDK::Interface {

/// How many times a host has unloaded a voxel, in any project. A query's refinement counts as done what it loaded once,
/// so a query looks for what its views have lost only after this has changed.
uint64_t countHostUnloads();

}  // namespace Kestrava::Quillora::SDK::Interface
