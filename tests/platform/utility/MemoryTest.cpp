#include <quillora/platform/engine/cloud/PointCache.h>
#include <quillora/platform/utility/PhysicalMemory.h>

#include "tests/support/Processes.h"
#include "tests/support/Testing.h"

#include <unistd.h>

#include <fstream>

namespace Kestrava::Tests {
namespace {

constexpr size_t MiB = size_t{1} << 20;

// A tree of limit files as the system mounts them, and the groups of a process as it lists them.
TEST(Memory, TheLeastLimitOfTheProcesssGroupsAndTheirAncestorsHolds) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::wstring, std::string>> files;
    std::string membership;
    std::optional<size_t> expected;
  };
  const std::vector<Case> cases = {
      {"v2 of the group", {{L"app/job/memory.max", "2147483648\n"}}, "0::/app/job\n", 2048 * MiB},
      {"v2 of an ancestor",
       {{L"app/job/memory.max", "max\n"}, {L"app/memory.max", "1073741824\n"}},
       "0::/app/job\n",
       1024 * MiB},
      {"v2 with none", {{L"app/job/memory.max", "max\n"}}, "0::/app/job\n", std::nullopt},
      {"v2 beside v1", {{L"unified/app/memory.max", "536870912\n"}}, "4:memory:/app\n0::/app\n", 512 * MiB},
      {"v1 memory",
       {{L"memory/app/memory.limit_in_bytes", "3221225472\n"}},
       "9:cpu,cpuacct:/app\n4:memory:/app\n",
       3072 * MiB},
      {"v1 among others", {{L"memory/app/memory.limit_in_bytes", "1048576\n"}}, "4:blkio,memory:/app\n", MiB},
      {"v1 unlimited",
       {{L"memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       "4:memory:/\n",
       size_t{9223372036854771712u}},
      {"v1 and v2 both",
       {{L"memory/a/memory.limit_in_bytes", "4194304\n"}, {L"a/memory.max", "2097152\n"}},
       "4:memory:/a\n0::/a\n",
       2 * MiB},
      {"a controller of another name",
       {{L"memory/app/memory.limit_in_bytes", "1048576\n"}},
       "4:nomemory:/app\n",
       std::nullopt},
      {"text that is no number", {{L"app/memory.max", "lots\n"}}, "0::/app\n", std::nullopt},
      {"a path that climbs out", {{L"../etc/memory.max", "1048576\n"}}, "0::/../etc\n", std::nullopt},
      {"no groups", {}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    const TempFolder folder;
    for (const auto& [name, content] : c.files) folder.write(L"mount/" + name, content);
    const std::wstring membership = folder.write(L"membership", c.membership);
    EXPECT_EQ(Memory::cgroupLimit(nativePath(folder / L"mount"), nativePath(membership)), c.expected) << c.name;
  }
}

TEST(Memory, TheProcessMayUseNoMoreThanTheMachineHas) {
  EXPECT_GT(Memory::usableSize(), 0u);
  EXPECT_LE(Memory::usableSize(), Memory::physicalSize());
}

/// Makes a group of the memory controller, v2 where it is mounted alone and else v1, limited to `bytes`. Empty where
/// the system has no such controller or this process may not make one.
class LimitedGroup {
 public:
  explicit LimitedGroup(size_t bytes) {
    namespace fs = std::filesystem;
    const std::string name = "quillora-test-" + std::to_string(getpid());
    std::error_code error;
    for (const auto& [mount, file] :
         {std::pair("/sys/fs/cgroup", "memory.max"), std::pair("/sys/fs/cgroup/memory", "memory.limit_in_bytes")}) {
      if (!fs::exists(fs::path(mount) / (std::string(file) == "memory.max" ? "cgroup.controllers" : file))) continue;
      const fs::path group = fs::path(mount) / name;
      if (!fs::create_directory(group, error)) continue;
      std::ofstream(group / file) << bytes;
      size_t written = 0;
      if (std::ifstream in(group / file); in >> written && written == bytes) {
        path_ = group;
        return;
      }
      fs::remove(group, error);
    }
  }
  LimitedGroup(const LimitedGroup&) = delete;
  LimitedGroup& operator=(const LimitedGroup&) = delete;
  ~LimitedGroup() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove(path_, error);
  }

  bool exists() const { return !path_.empty(); }
  bool add(pid_t process) const {
    std::ofstream(path_ / "cgroup.procs") << process;
    std::ifstream in(path_ / "cgroup.procs");
    for (pid_t member; in >> member;) {
      if (member == process) return true;
    }
    return false;
  }

 private:
  std::filesystem::path path_;
};

// On a machine of more than 6 GiB a limit of 2 GiB gives the smallest budget, 512 MiB, where the machine would give
// more.
TEST(Memory, TheBudgetFollowsTheLimitOfTheProcesssGroup) {
  static constexpr size_t Limit = 2048 * MiB;
  if (Memory::physicalSize() < 6 * Limit / 2) GTEST_SKIP() << "the machine has too little memory to tell";
  const LimitedGroup group(Limit);
  if (!group.exists()) GTEST_SKIP() << "no control group can be made here";

  HeldProcess child([](const std::function<void()>& reached) {
    using Quillora::SDK::Engine::PointCache;
    reached();
    // What the process may use is read once, and this child may have inherited it, so it is worked out here again.
    const std::optional<size_t> limit = Memory::cgroupLimit();
    return limit == Limit && PointCache::limitFor(std::min(*limit, Memory::physicalSize())) == PointCache::DefaultLimit;
  });
  ASSERT_TRUE(child.isHeld());
  ASSERT_TRUE(group.add(child.pid()));
  EXPECT_TRUE(child.release());
}

}  // namespace
}  // namespace Kestrava::Tests
