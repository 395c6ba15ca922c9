#pragma once

#include <quillora/xml/CxmlSchema.h>

namespace Kestrava::Tests {

/// Parses every class of a format as a root and under each of its parents, with every attribute away from its default.
/// Expects the element in its slot or list, and its writer to give back what was read.
void expectWholeSchemaToRoundTrip(const Brimvale::Xml::CxmlSchema& schema);

}  // namespace Kestrava::Tests
