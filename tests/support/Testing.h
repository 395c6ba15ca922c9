#pragma once

#include <quillora/platform/common/PZVector.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace Kestrava::Brimvale::Common {

template <class T>
void PrintTo(const PZVector3T<T>& v, std::ostream* out) {
  *out << std::setprecision(12) << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace Kestrava::Brimvale::Common

/// Tests live in this namespace, which sees every layer.
namespace Kestrava::Tests {

using namespace Quillora::SDK::Interface;
using namespace Brimvale::Scene;
using namespace ::testing;

MATCHER_P2(IsNear, expected, tolerance, "") { return (PZVector3d(arg) - PZVector3d(expected)).length() <= tolerance; }

inline auto isNear(const PZVector3d& expected, double tolerance = 1e-9) { return IsNear(expected, tolerance); }

/// A folder for one test's files, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L'/' + name; }

  /// Writes a file, with the folders that lead to it, and returns its path.
  std::wstring write(const std::wstring& name, std::string_view content) const;

 private:
  std::wstring path_;
};

std::filesystem::path nativePath(const std::wstring& path);
std::string readFile(const std::wstring& path);
void writeFile(const std::wstring& path, std::string_view content);

/// What this process has logged.
std::string readLog();

/// Sets the time of the last change of `path`, a link not followed, an hour back: as long as the library waits before
/// it takes what a process left as abandoned, and more.
void makeOld(const std::wstring& path);

/// A user that owns nothing, for files of "another user".
constexpr uid_t SpareUser = 65534;

}  // namespace Kestrava::Tests
