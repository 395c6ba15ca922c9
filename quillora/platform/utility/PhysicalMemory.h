#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace Kestrava::Brimvale::Utility::Memory {

/// Of this machine, in bytes.
size_t physicalSize();

/// The least limit on memory that the control groups of the process and their ancestors set, in bytes: `memory.max`
/// of cgroup v2, `memory.limit_in_bytes` of v1. Nothing where none is set or none can be read. `root` is where the
/// hierarchies are mounted, and `membership` lists the groups of the process, as /proc/self/cgroup does.
std::optional<size_t> cgroupLimit(const std::filesystem::path& root = "/sys/fs/cgroup",
                                  const std::filesystem::path& membership = "/proc/self/cgroup");

/// What the process may use: the smaller of `physicalSize` and `cgroupLimit`, read once.
size_t usableSize();

}  // namespace Kestrava::Brimvale::Utility::Memory
