/*
 * Loads a whole scan file into memory, lets a callback edit copies of its header and container
 * directory, and writes the file back with both checksums renewed.
 */
#pragma once

#include <quillora/platform/engine/storage/ScanFormat.h>

#include "tests/support/Testing.h"

#include <functional>

namespace Kestrava::Tests {

/// Changes a scan file's header and directory and repairs their checksums, as a hostile writer would.
inline void forgeScan(const std::wstring& path,
                      const std::function<void(OctreeFileHeader&, std::vector<ContainerEntry>&)>& change) {
  std::string bytes = readFile(path);
  const auto header = std::make_unique<OctreeFileHeader>();
  bytes.copy(reinterpret_cast<char*>(header.get()), sizeof *header);
  // Read before `change` runs, so the directory returns to its old place even when the callback
  // alters the offset or count in the header.
  const uint64_t offset = header->description.directoryOffset;
  std::vector<ContainerEntry> directory(header->description.containerCount);
  const size_t size =
      bytes.copy(reinterpret_cast<char*>(directory.data()), directory.size() * sizeof(ContainerEntry), offset);

  // Exactly `size` bytes of the directory are written back, so the callback must not shorten the
  // vector.
  change(*header, directory);
  // This checksum is itself part of the header, so it is set before the header is sealed.
  header->state.directoryChecksum = checksumOf(directory);
  header->seal();
  bytes.replace(0, sizeof *header, reinterpret_cast<const char*>(header.get()), sizeof *header);
  bytes.replace(offset, size, reinterpret_cast<const char*>(directory.data()), size);
  writeFile(path, bytes);
}

inline void setScanVersion(const std::wstring& path, uint32_t format, uint32_t subVersion) {
  forgeScan(path, [&](OctreeFileHeader& header, auto&) {
    header.state.format = format;
    header.state.subVersion = subVersion;
  });
}

}  // namespace Kestrava::Tests
