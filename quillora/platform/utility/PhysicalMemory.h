#pragma once

#include <cstddef>

namespace Kestrava::Brimvale::Utility::Memory {

/// Of this machine, in bytes.
size_t physicalSize();

}  // namespace Kestrava::Brimvale::Utility::Memory
