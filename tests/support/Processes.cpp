/*
 * Runs work in forked children under file size limits, and measures this process's memory and
 * threads through /proc and the allocator. The children leave through _exit, which skips the exit
 * handlers and static destructors copied from the parent, and the parent reads the outcome from
 * the wait status. A held child is steered by two pipes: one tells the parent that the point is
 * reached, the other lets the child go on.
 */
#include "tests/support/Processes.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <malloc.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace Kestrava::Tests {
namespace {

/// Waits for `child` and returns its raw status.
int waitFor(pid_t child) {
  int status = 0;
  // A signal to the parent can interrupt the wait before the child is reaped, so the call is
  // repeated.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

/// In bytes, from /proc/self/status.
size_t statusLine(std::string_view name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The kernel gives these lines in kB, and stoull skips the blanks before the number: a value
    // of 2048 kB returns 2,097,152.
    if (line.starts_with(name)) return std::stoull(line.substr(name.size())) * 1024;
  }
  return 0;
}

}  // namespace

void withoutUnnamedFiles() {
  // What sets O_TMPFILE apart from O_DIRECTORY; the flags are the third argument of openat.
  constexpr uint32_t UnnamedFileBit = 020000000;
  // The jump offsets count instructions to skip: a call other than openat skips three and lands on
  // the allow, and an openat whose flags lack the bit skips one to the same place.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, UnnamedFileBit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{.len = std::size(filter), .filter = filter};
  // Without special privilege, the kernel accepts a filter only from a process that has given up
  // gaining privileges through exec.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    _exit(3);
  }
}

size_t residentBytes() {
  malloc_trim(0);
  return statusLine("VmRSS:");
}

size_t heapBytes() {
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

size_t peakGrowthOf(const std::function<void()>& work) {
  // Writing 5 resets the peak, VmHWM, to the current resident size. Otherwise an earlier, higher
  // peak would count as growth of `work`.
  std::ofstream("/proc/self/clear_refs") << "5";
  const size_t before = statusLine("VmRSS:");
  work();
  return statusLine("VmHWM:") - before;
}

int runKilledAtSize(uint64_t bytes, const std::function<void()>& work) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    const rlimit noCore{0, 0}, size{bytes, bytes};
    setrlimit(RLIMIT_CORE, &noCore);
    setrlimit(RLIMIT_FSIZE, &size);
    // A disposition inherited through fork could ignore the signal; the default one ends the
    // process, and the core limit of 0 keeps that death from leaving a dump.
    signal(SIGXFSZ, SIG_DFL);
    work();
    _exit(0);
  }
  const int status = waitFor(child);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

int runWithFilesUpTo(uint64_t bytes, const std::function<int()>& work) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    const rlimit size{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &size);
    // With the signal ignored, the write fails with EFBIG instead, and `work` lives to handle the
    // error.
    signal(SIGXFSZ, SIG_IGN);
    _exit(work());
  }
  const int status = waitFor(child);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void onOneCore(const std::function<void()>& work) {
  cpu_set_t all, one;
  if (sched_getaffinity(0, sizeof all, &all) != 0) throw std::runtime_error("cannot read the cores");
  CPU_ZERO(&one);
  // Stops at the lowest core allowed: a thread that may use cores 2 and 3 is kept to core 2.
  for (int core = 0; CPU_COUNT(&one) == 0; ++core) {
    if (CPU_ISSET(core, &all)) CPU_SET(core, &one);
  }
  if (sched_setaffinity(0, sizeof one, &one) != 0) throw std::runtime_error("cannot keep to one core");
  work();
  sched_setaffinity(0, sizeof all, &all);
}

size_t threadCount() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

HeldProcess::HeldProcess(const Work& work) {
  int reached[2], go[2];
  if (pipe(reached) != 0 || pipe(go) != 0) throw std::runtime_error("cannot make pipes");
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("cannot fork");
  if (child_ == 0) {
    close(reached[0]);
    close(go[1]);
    const bool isDone = work([&] {
      char signal = 1;
      if (write(reached[1], &signal, 1) != 1 || read(go[0], &signal, 1) != 1) _exit(2);
    });
    _exit(isDone ? 0 : 1);
  }
  // The parent has to drop its own write end. A child that ends early then leaves no writer, so
  // the read below returns 0 and isHeld_ stays false, instead of waiting forever.
  close(reached[1]);
  close(go[0]);
  go_ = go[1];
  char signal = 0;
  isHeld_ = read(reached[0], &signal, 1) == 1;
  close(reached[0]);
}

HeldProcess::~HeldProcess() {
  // After release() the child has been reaped, and its pid may belong to another process that must
  // not be killed.
  if (go_ < 0) return;
  close(go_);
  kill(child_, SIGKILL);
  waitFor(child_);
}

bool HeldProcess::release() {
  // A child that is not held would end the test with a broken pipe.
  char signal = 1;
  const bool isReleased = isHeld_ && write(go_, &signal, 1) == 1;
  close(std::exchange(go_, -1));
  const int status = waitFor(child_);
  return isReleased && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace Kestrava::Tests
