#include "tests/support/Testing.h"

#include <quillora/platform/utility/PZLog.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace Kestrava::Tests {

TempFolder::TempFolder() {
  std::string pattern = std::filesystem::temp_directory_path() / "quillora-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
  path_ = PZStringUtils::string2WString(pattern);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(nativePath(path_), ignored);
}

std::wstring TempFolder::write(const std::wstring& name, std::string_view content) const {
  std::wstring path = *this / name;
  std::filesystem::create_directories(nativePath(path).parent_path());
  writeFile(path, content);
  return path;
}

std::filesystem::path nativePath(const std::wstring& path) { return PZStringUtils::wstring2String(path); }

std::string readFile(const std::wstring& path) {
  std::ostringstream content;
  content << std::ifstream(nativePath(path), std::ios::binary).rdbuf();
  return content.str();
}

void writeFile(const std::wstring& path, std::string_view content) {
  if (!(std::ofstream(nativePath(path), std::ios::binary) << content << std::flush)) {
    throw std::runtime_error("cannot write " + nativePath(path).string());
  }
}

void makeOld(const std::wstring& path) {
  constexpr time_t AnHourAgo = 3600;
  const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, {.tv_sec = time(nullptr) - AnHourAgo, .tv_nsec = 0}};
  if (utimensat(AT_FDCWD, nativePath(path).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("cannot set the time of " + nativePath(path).string());
  }
}

std::string readLog() { return readFile(PZStringUtils::string2WString(PZLog::getLogFile()->getPath().native())); }

namespace {

/// Gives each test a log of its own, as if it ran alone: the log of the tests before it is gone when it starts.
class FreshLog final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    const std::filesystem::path log = PZLog::getLogFile()->getPath();
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
    std::filesystem::remove(log.string() + ".1", ignored);
  }
};

}  // namespace

}  // namespace Kestrava::Tests

int main(int argc, char** argv) {
  using namespace Kestrava::Tests;
  InitGoogleMock(&argc, argv);

  // Keeps the library's log out of the user's home.
  const TempFolder state;
  setenv("XDG_STATE_HOME", nativePath(state.path()).c_str(), 1);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshLog);

  // The C library raises its threshold for mapping a block of its own each time it frees a large one, after which
  // large blocks come from the heap and stay in the process when freed. A test that measures memory then depends on
  // the tests before it, unless the threshold stays where it starts.
  mallopt(M_MMAP_THRESHOLD, 128 << 10);
  return RUN_ALL_TESTS();
}
