#pragma once

#include <quillora/platform/utility/Api.h>
#include <quillora/xml/CxmlParser.h>

#include <memory>

namespace Kestrava::Brimvale::Project {

/// Mends, while the strict parser reads a project's XML, what older writers left in it: colours and cameras with
/// lower-case attributes gain the capitals that the format reads, each " -- " in a comment becomes " ; ", an ampersand
/// that begins no reference is escaped, and the text ends at a zero byte. Nothing else changes, and no line moves. The
/// mended text is made a portion at a time as the parser asks for it, so that it is never held or written whole: the
/// mending holds a few blocks of the file and a handful of open elements, whatever the file holds. A file in UTF-16 or
/// UTF-32 is read as it is.
std::unique_ptr<Xml::CxmlMending> makeProjectXmlMending();

}  // namespace Kestrava::Brimvale::Project
