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

/// The same, but a failure that `failures` has logged before is only counted. `nameOperation` gives the operation's
/// name, and is called only on failure, so that work done often pays nothing for the name. Work on one of many
/// containers gives its `container`, as `RepeatedFailures::logFailure` takes it.
template <class Work, class NameOperation>
bool guarded(RepeatedFailures& failures, NameOperation&& nameOperation, Work&& work,
             std::optional<uint64_t> container = std::nullopt) noexcept {
  static_assert(std::is_void_v<std::invoke_result_t<Work>>, "say what a failure answers");
  const auto log = [&](const char* cause) noexcept {
    try {
      failures.logFailure(nameOperation(), cause, container);
    } catch (const std::bad_alloc&) {
      // There is nowhere left to report it.
    }
  };
  try {
    work();
    return true;
  } catch (const std::exception& error) {
    log(error.what());
  } catch (...) {
    log("unknown exception");
  }
  return false;
}

}  // namespace Kestrava::Brimvale::Utility
