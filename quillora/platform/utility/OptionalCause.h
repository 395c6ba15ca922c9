#pragma once

#include <string>
#include <utility>

namespace Kestrava::Brimvale::Utility {

/// For work that says why it failed only where its caller asks: `fail(why)` hands `why` to `cause`, when there is one,
/// and answers `failure`.
template <class Result>
auto failingWith(std::string* cause, Result failure) {
  return [cause, failure](std::string why) {
    if (cause) *cause = std::move(why);
    return failure;
  };
}

}  // namespace Kestrava::Brimvale::Utility
