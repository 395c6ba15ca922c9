#pragma once

#include <cstddef>

namespace Kestrava::Fuzz {

/// For `LLVMFuzzerCustomMutator`. Changed bytes rarely leave XML well-formed, so most of the time this changes values,
/// or drops or copies a whole element.
size_t mutateXml(char* text, size_t size, size_t maxSize, unsigned seed);

}  // namespace Kestrava::Fuzz
