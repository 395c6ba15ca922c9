#pragma once

#include <quillora/platform/utility/Filesystem.h>

#include "tests/support/Testing.h"

#include <atomic>
#include <map>

namespace Kestrava::Tests {

/// A host's file protocol over files in memory, installed for as long as it lives.
class MemoryFiles final : public IPZFileProtocol {
 public:
  MemoryFiles() { Filesystem::externalFileProtocol(this); }
  ~MemoryFiles() override { Filesystem::externalFileProtocol(nullptr); }

  bool exists(const wchar_t* path) override { return files.contains(path); }
  uint64_t size(const wchar_t* path) override { return exists(path) ? files.at(path).size() : 0; }
  bool read(const wchar_t* path, uint64_t offset, void* target, size_t count) override {
    bytesRead += count;
    if (reads++ == failingRead || !exists(path) || offset + count > size(path)) return false;
    files.at(path).copy(static_cast<char*>(target), count, offset);
    return true;
  }

  std::map<std::wstring, std::string> files;
  std::atomic<int> reads = 0;
  std::atomic<uint64_t> bytesRead = 0;

  /// The read with this number fails, counting from 0.
  int failingRead = -1;
};

}  // namespace Kestrava::Tests
