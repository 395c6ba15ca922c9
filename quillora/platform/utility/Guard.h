#pragma once

#include <quillora/platform/utility/PZLog.h>

#include <exception>
#include <type_traits>

namespace Kestrava::Brimvale::Utility {

/// The library's boundary. Runs `work`; when that throws, logs the cause and answers `onFailure`.
template <class Work, class Result = std::invoke_result_t<Work>>
Result guarded(std::string_view operation, std::type_identity_t<Result> onFailure, Work&& work) noexcept {
  try {
    return work();
  } catch (const std::exception& error) {
    logFailure(operation, error.what());
  } catch (...) {
    logFailure(operation, "unknown exception");
  }
  return onFailure;
}

/// The same for work that has no result; tells whether it ran to its end.
template <class Work>
bool guarded(std::string_view operation, Work&& work) noexcept {
  static_assert(std::is_void_v<std::invoke_result_t<Work>>, "say what a failure answers");
  return guarded(operation, false, [&] {
    work();
    return true;
  });
}

/// The same, but a failure that `failures` has logged before is only counted.
template <class Work>
bool guarded(RepeatedFailures& failures, std::string_view operation, Work&& work) noexcept {
  static_assert(std::is_void_v<std::invoke_result_t<Work>>, "say what a failure answers");
  try {
    work();
    return true;
  } catch (const std::exception& error) {
    failures.logFailure(operation, error.what());
  } catch (...) {
    failures.logFailure(operation, "unknown exception");
  }
  return false;
}

}  // namespace Kestrava::Brimvale::Utility
