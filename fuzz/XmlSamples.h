#pragma once

#include <quillora/xml/CxmlSchema.h>

#include "fuzz/Target.h"

namespace Kestrava::Fuzz {

/// One seed for each child that `rootTag` can have, with every tag below it and every attribute, and a dictionary of
/// the format's names. The seeds lack the root.
Start startOf(const CxmlSchema& schema, std::wstring_view rootTag);

}  // namespace Kestrava::Fuzz
