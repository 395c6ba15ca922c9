#pragma once

#include "tests/support/Cloud.h"

namespace Kestrava::Tests {

/// A filter, and the same rule worked out by hand.
struct SpatialCase {
  std::string name;
  std::shared_ptr<APZSpatialFilter> filter;
  std::function<bool(const PZVector3d&)> keeps;
};

struct AttributeCase {
  std::string name;
  std::shared_ptr<APZAttributeFilter> filter;
  std::function<bool(size_t index)> keeps;
};

/// Each kind, alone and nested, a few metres around `center`.
std::vector<SpatialCase> everySpatialFilter(const PZVector3d& center);

/// The cloud must outlive the cases.
std::vector<AttributeCase> everyAttributeFilter(const Cloud& cloud);

}  // namespace Kestrava::Tests
