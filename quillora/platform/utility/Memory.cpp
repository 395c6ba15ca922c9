#include <quillora/platform/utility/Memory.h>
#include <quillora/platform/utility/PhysicalMemory.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

namespace Kestrava::Brimvale::Utility::Memory {

void* allocate(size_t bytes) {
  constexpr size_t HugePage = size_t{2} << 20;
  void* block = nullptr;
  if (bytes < 2 * HugePage) {
    block = std::malloc(bytes > 0 ? bytes : 1);
  } else if (posix_memalign(&block, HugePage, bytes) == 0) {
    madvise(block, bytes, MADV_HUGEPAGE);
  }
  if (!block) throw std::bad_alloc();
  return block;
}

void release(void* block) noexcept { std::free(block); }

size_t physicalSize() { return static_cast<size_t>(std::max(sysconf(_SC_PHYS_PAGES), 0L)) * sysconf(_SC_PAGESIZE); }

namespace {

/// The number that a limit file holds; nothing for "max", for what is not a number, or for a file that is not there.
std::optional<size_t> readLimit(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!(in >> text)) return std::nullopt;
  size_t limit = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return limit;
}

/// A group's limit applies to all below it, so the least of the group and its ancestors holds.
std::optional<size_t> leastOnPath(const std::filesystem::path& mount, const std::string& group, const char* file) {
  // A group path is absolute in its hierarchy; one that climbs out of it is not followed.
  std::filesystem::path path = std::filesystem::path(group).lexically_normal().relative_path();
  if (!path.empty() && *path.begin() == "..") return std::nullopt;
  std::optional<size_t> least;
  for (;; path = path.parent_path()) {
    if (const std::optional<size_t> limit = readLimit(mount / path / file); limit && (!least || *limit < *least))
      least = limit;
    if (path.empty()) break;
  }
  return least;
}

}  // namespace

std::optional<size_t> cgroupLimit(const std::filesystem::path& root, const std::filesystem::path& membership) {
  std::ifstream in(membership);
  std::optional<size_t> least;
  const auto take = [&](std::optional<size_t> limit) {
    if (limit && (!least || *limit < *least)) least = limit;
  };
  // Each line is "id:controllers:path"; v2 has id 0 and no controllers, and may be mounted at the root or beside v1.
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find(':'), second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1), group = line.substr(second + 1);
    if (controllers.empty()) {
      take(leastOnPath(root, group, "memory.max"));
      take(leastOnPath(root / "unified", group, "memory.max"));
      continue;
    }
    for (size_t start = 0; start <= controllers.size();) {
      const size_t end = std::min(controllers.find(',', start), controllers.size());
      if (controllers.compare(start, end - start, "memory") == 0)
        take(leastOnPath(root / "memory", group, "memory.limit_in_bytes"));
      start = end + 1;
    }
  }
  return least;
}

size_t usableSize() {
  static const size_t usable = [] {
    const size_t physical = physicalSize();
    const std::optional<size_t> limit = cgroupLimit();
    return limit && *limit > 0 ? std::min(*limit, physical) : physical;
  }();
  return usable;
}

}  // namespace Kestrava::Brimvale::Utility::Memory
