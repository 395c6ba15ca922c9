#pragma once

#include <quillora/xml/CxmlDocument.h>

namespace Kestrava::Brimvale::Project {

class CpzpKestrava;

/// The element tree of a project file. RootElements.h declares the classes that can be reached from its root.
class CpzpDocument final : public CxmlDocument {
 public:
  /// Gives the document its root, which it owns. Null when it has one already.
  CpzpKestrava* CreateKestrava();

  /// Null when there is no root or it is not "Kestrava": then the file is no project.
  CpzpKestrava* GetKestrava() const;
};

}  // namespace Kestrava::Brimvale::Project
