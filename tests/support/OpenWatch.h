#pragma once

#include <quillora/platform/utility/File.h>

#include "tests/support/Testing.h"

#include <functional>
#include <string>
#include <thread>

namespace Kestrava::Tests {

/// Holds every process that opens the file or folder `path` until `opened` has run, at the opening numbered `at`, as
/// a writer might change a file between two looks at it. `opened` must not open `path` itself. Only a privileged
/// process may watch opens so: see `isWatching`.
class OpenWatch {
 public:
  OpenWatch(const std::wstring& path, std::function<void()> opened, int at = 1);
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  ~OpenWatch();

  bool isWatching() const { return answering_.joinable(); }

 private:
  void answer(const std::function<void()>& opened) const;

  const Brimvale::Utility::FileDescriptor watch_;
  const Brimvale::Utility::FileDescriptor stop_;
  const int at_;
  std::thread answering_;
};

}  // namespace Kestrava::Tests
