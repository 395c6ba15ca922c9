#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestrava::Tests {

struct RawZipEntry {
  std::string name;
  std::string content;
  std::optional<uint32_t> declaredSize;
  std::optional<uint32_t> declaredChecksum;
  uint32_t unixMode = 0100644;
  /// The data are deflated whatever this says.
  uint16_t method = 8;
};

/// The bytes of a ZIP archive, written by hand so that it can lie in ways that a library would not let it.
std::string rawZip(const std::vector<RawZipEntry>& entries);

}  // namespace Kestrava::Tests
