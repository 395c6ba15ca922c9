#pragma once

#include <quillora/platform/utility/Api.h>

#include <cstddef>
#include <cstdint>

namespace Kestrava::Brimvale::Utility {

/// A host's own way to read files. Once installed it sees every read of a project or scan file, from any thread and
/// from several at once. The host keeps it alive until it is replaced and the calls in flight have returned.
class QUILLORA_API IPZFileProtocol {
 public:
  virtual ~IPZFileProtocol() = default;

  virtual bool exists(const wchar_t* path) = 0;

  /// In bytes; 0 when there is no such file.
  virtual uint64_t size(const wchar_t* path) = 0;

  /// Reads exactly `count` bytes at `offset`, or answers false.
  virtual bool read(const wchar_t* path, uint64_t offset, void* target, size_t count) = 0;
};

}  // namespace Kestrava::Brimvale::Utility
