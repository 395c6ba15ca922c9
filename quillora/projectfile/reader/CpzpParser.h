#pragma once

#include <quillora/xml/CxmlSchema.h>

namespace Kestrava::Brimvale::Project {

/// Reads the XML of a project file into a `CpzpDocument`.
class CpzpParser final : public CxmlSchemaParser {
 public:
  CpzpParser() : CxmlSchemaParser(GetSchema()) {}

  static const CxmlSchema& GetSchema();
};

}  // namespace Kestrava::Brimvale::Project
