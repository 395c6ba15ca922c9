#pragma once

#include <quillora/xml/CxmlDocument.h>

#include <map>

namespace Kestrava::Brimvale::Scene {

// Only declared: the element headers of the two formats each define XML_CLASS, and cannot share a source file.
class CqtmlIdentified;
class CqtmlProject;

/// The element tree of a scene file, with a table of ids for each class derived from `CqtmlIdentified`.
class CqtmlDocument final : public CxmlDocument {
 public:
  /// Null when there is no root or it is not "QTML".
  CqtmlProject* GetProject() const;

  /// Enters an element of this document under its id, in place of an earlier one of its class with that id.
  void Register(CqtmlIdentified& element);

  /// Null when no element of the class has the id.
  template <class Element>
  Element* Find(unsigned id) const {
    const auto found = identified_.find({Element::Tag, id});
    return found == identified_.end() ? nullptr : static_cast<Element*>(found->second);
  }

 private:
  using TagAndId = std::pair<std::wstring_view, unsigned>;

  std::map<TagAndId, CxmlElement*> identified_;
};

}  // namespace Kestrava::Brimvale::Scene
