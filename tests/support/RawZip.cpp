/*
 * Builds a ZIP archive in memory from raw field bytes: the local header and data of each entry,
 * then the central directory, then the end records. Integers are copied in the machine's byte
 * order, which is the one ZIP uses on little-endian hardware.
 */
#include "tests/support/RawZip.h"

#include <zlib.h>

namespace Kestrava::Tests {
namespace {

template <class... Values>
std::string bytesOf(Values... values) {
  // The argument types set the field widths: Zero adds two bytes and 0u adds four.
  std::string bytes;
  (bytes.append(reinterpret_cast<const char*>(&values), sizeof values), ...);
  return bytes;
}

/// One final, uncompressed deflate block.
std::string deflated(const std::string& content) {
  // The length has 16 bits, followed by its complement, so the content may have at most 65,535
  // bytes.
  return bytesOf(uint8_t{1}, uint16_t(content.size()), uint16_t(~content.size())) + content;
}

}  // namespace

std::string rawZip(const std::vector<RawZipEntry>& entries) {
  constexpr uint16_t Version = 45, MadeOnUnix = 3 << 8 | Version, Zero = 0;
  std::string files, directory;
  for (const RawZipEntry& entry : entries) {
    const std::string data = deflated(entry.content);
    const uint32_t checksum = crc32_z(0, reinterpret_cast<const Bytef*>(entry.content.data()), entry.content.size());
    const std::string header = bytesOf(
        Version, Zero, entry.method, Zero, Zero, entry.declaredChecksum.value_or(checksum), uint32_t(data.size()),
        entry.declaredSize.value_or(entry.content.size()), uint16_t(entry.name.size()), Zero);
    // `files` must not have grown yet: its size here is the offset of this entry's local header.
    directory += "PK\1\2" + bytesOf(MadeOnUnix) + header +
                 bytesOf(Zero, Zero, Zero, entry.unixMode << 16, uint32_t(files.size())) + entry.name;
    files.append("PK\3\4").append(header).append(entry.name).append(data);
  }

  // The 64-bit end record allows more than 65,535 entries.
  const uint64_t count = entries.size(), start = files.size(), size = directory.size();
  return files + directory + "PK\6\6" + bytesOf(uint64_t{44}, Version, Version, 0u, 0u, count, count, size, start) +
         "PK\6\7" + bytesOf(0u, start + size, 1u) + "PK\5\6" + bytesOf(Zero, Zero, ~0u, ~0u, ~0u, Zero);
}

}  // namespace Kestrava::Tests
