#pragma once

#include <quillora/platform/utility/Api.h>

#include <filesystem>
#include <functional>
#include <string>

namespace Kestrava::Bench {

using namespace Quillora::SDK::Interface;

enum Direction { AtMost, AtLeast };

/// One line of the benchmark; define it at namespace scope. `measure` runs in a process of its own, so that no goal
/// inherits the heap of another.
struct Goal {
  Goal(const char* name, Direction direction, double limit, double (*measure)());

  const char* name;
  Direction direction;
  double limit;
  double (*measure)();
};

using Work = std::function<void()>;

double secondsOf(const Work& work);

/// The median of `first` over that of `second`; each returns the seconds that it wants counted. They run in turns,
/// after one round of warming up, so that a change in the machine's load hits both alike.
double medianRatio(const std::function<double()>& first, const std::function<double()>& second, int rounds = 5);

/// The median of what `work` returns, after one round of warming up.
double medianSeconds(const std::function<double()>& work, int rounds = 5);

/// The same for work that is timed as a whole.
double timeRatio(const Work& first, const Work& second, int rounds = 5);

double peakResidentMiB();

/// The path of a file that all goals of this run share. The first to ask has `make` write it, in another process.
std::wstring sharedFile(const std::string& name, const std::function<void(const std::wstring& path)>& make);

/// A site of `scanCount` scans, each a link to one small scan file, with a place in the navigator and a status in
/// each of 20 view states, and half as many measurements, and `regionCount` regions, in a folder of its own.
std::wstring siteOf(int scanCount, int regionCount = 20);

/// Ends the measurement: a figure for work that went wrong would mean nothing.
void require(bool condition, const char* what);

/// Keeps the compiler from dropping the work that filled `data`.
inline void keep(const void* data) { asm volatile("" : : "g"(data) : "memory"); }

}  // namespace Kestrava::Bench
