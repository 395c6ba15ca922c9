/*
 * Runs the benchmark's goals and reports which of them keep to their limits. A goal enters a
 * global list as it is constructed, before `main` for one at namespace scope. `run` then takes the
 * named goals, or the whole list, and measures each in a forked child, which prints its line and
 * returns the verdict as its exit status. Files from `sharedFile` lie in one temporary folder,
 * named before the first fork so that every child inherits its path.
 */
#include "benchmarks/Bench.h"

#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace Kestrava::Bench {
namespace {

std::wstring sharedFolder;

// A local static is built at its first use, so goals can register whichever source file is
// initialised first.
std::vector<const Goal*>& allGoals() {
  static std::vector<const Goal*> goals;
  return goals;
}

// Sorts a copy, which must not be empty. An even count gives the upper of the middle two: {3, 1,
// 2, 4} gives index 2, thus 3.
double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

/// Runs `work` in a child process and returns its exit status; -1 when it was killed.
int runApart(const std::function<int()>& work) {
  const pid_t child = fork();
  if (child == 0) std::exit(work());
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool holds(const Goal& goal) {
  // Differs from the 1 that `require` exits with, so a missed limit, whose line the child has
  // printed, is told from a measurement that broke off.
  constexpr int Short = 2;
  const char* relation = goal.direction == AtMost ? "<=" : ">=";
  const int status = runApart([&] {
    const double value = goal.measure();
    const bool ok = goal.direction == AtMost ? value <= goal.limit : value >= goal.limit;
    std::printf("%-16s %10.4g  %s%-5g %s\n", goal.name, value, relation, goal.limit, ok ? "ok" : "short");
    return ok ? 0 : Short;
  });
  if (status != 0 && status != Short)
    std::printf("%-16s %10s  %s%-5g short\n", goal.name, "failed", relation, goal.limit);
  // Text left in the buffer would be copied into the next child and printed again when that exits.
  std::fflush(stdout);
  return status == 0;
}

int run(const std::vector<std::string_view>& names) {
  std::vector<const Goal*> goals = names.empty() ? allGoals() : std::vector<const Goal*>();
  for (const std::string_view name : names) {
    const auto goal = std::ranges::find(allGoals(), name, &Goal::name);
    require(goal != allGoals().end(), "there is a goal of each name");
    goals.push_back(*goal);
  }

  require(Filesystem::createTempDirectory(sharedFolder, L"quillora-bench"), "there is a temporary folder");
  const auto held = std::ranges::count_if(goals, [](const Goal* goal) { return holds(*goal); });
  Filesystem::removeAll(sharedFolder);
  return held == std::ssize(goals) ? 0 : 1;
}

}  // namespace

Goal::Goal(const char* name, Direction direction, double limit, double (*measure)())
    : name(name), direction(direction), limit(limit), measure(measure) {
  allGoals().push_back(this);
}

double secondsOf(const Work& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double medianRatio(const std::function<double()>& first, const std::function<double()>& second, int rounds) {
  first();
  second();
  std::vector<double> firstTimes, secondTimes;
  for (int round = 0; round < rounds; ++round) {
    firstTimes.push_back(first());
    secondTimes.push_back(second());
  }
  std::fprintf(stderr, "  (%.4g over %.4g)\n", median(firstTimes), median(secondTimes));
  // The ratio of the medians, not the median of the ratios: times {2, 4, 9} over {2, 1, 3} give 4
  // / 2 = 2, where the rounds' own ratios 1, 4 and 3 have the median 3.
  return median(firstTimes) / median(secondTimes);
}

double medianSeconds(const std::function<double()>& work, int rounds) {
  work();
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) times.push_back(work());
  std::fprintf(stderr, "  (%.4g)\n", median(times));
  return median(times);
}

double timeRatio(const Work& first, const Work& second, int rounds) {
  return medianRatio([&] { return secondsOf(first); }, [&] { return secondsOf(second); }, rounds);
}

double peakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

std::wstring sharedFile(const std::string& name, const std::function<void(const std::wstring&)>& make) {
  std::wstring path = sharedFolder + L'/' + PZStringUtils::string2WString(name);
  const auto makeIt = [&] {
    make(path);
    return 0;
  };
  // A `make` that writes nothing passes too, as only the child's exit status counts; the caller
  // then has a path with no file yet.
  require(Filesystem::exists(path) || runApart(makeIt) == 0, "the shared file can be made");
  return path;
}

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "quillora-bench: expected that %s\n", what);
  std::exit(1);
}

}  // namespace Kestrava::Bench

int main(int argc, char** argv) { return Kestrava::Bench::run({argv + 1, argv + argc}); }
