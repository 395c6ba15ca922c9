#pragma once

#include <quillora/xml/CxmlSchema.h>

namespace Kestrava::Brimvale::Scene {

/// Reads a scene file into a `CqtmlDocument`. Any well-formed XML parses, whatever its root.
class CqtmlParser final : public CxmlSchemaParser {
 public:
  CqtmlParser() : CxmlSchemaParser(GetSchema()) {}

  static const CxmlSchema& GetSchema();

  /// Also registers an element that states its id, wherever it stands in the tree.
  CxmlElement* CreateElement(std::unique_ptr<CxmlElement> read, CxmlElement* parent) override;
};

}  // namespace Kestrava::Brimvale::Scene
