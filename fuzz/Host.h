#pragma once

#include "fuzz/Target.h"

namespace Kestrava::Fuzz {

/// Opens a file and, when that succeeds, does what a host would: reads the records, makes requests, and fills and picks
/// a view. With `edits` it then changes and removes points.
void useAsHost(const std::wstring& path, bool edits = false);

}  // namespace Kestrava::Fuzz
