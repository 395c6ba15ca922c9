#pragma once

#include <quillora/platform/common/PZTransform.h>

#include <memory>

namespace Kestrava::Quillora::SDK::BaseAPI {

struct FreeFilter {
  template <class Filter>
  void operator()(Filter* filter) const {
    filter->free();
  }
};

/// Owns what a filter's `clone` or `transformFilter` returned.
template <class Filter>
using FilterPtr = std::unique_ptr<Filter, FreeFilter>;

/// Both give null for null.
template <class Filter>
FilterPtr<Filter> cloneOf(const Filter* filter) {
  return FilterPtr<Filter>(filter ? filter->clone() : nullptr);
}

template <class Filter>
FilterPtr<Filter> transformed(const Filter* filter, const PZTransform& transform) {
  return FilterPtr<Filter>(filter ? filter->transformFilter(transform) : nullptr);
}

}  // namespace Kestrava::Quillora::SDK::BaseAPI
