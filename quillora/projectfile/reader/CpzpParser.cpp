/*
 * Supplies the list of element classes with which the base parser reads a project file.
 */
#include <quillora/projectfile/elements/CommentElements.h>
#include <quillora/projectfile/elements/RootElements.h>
#include <quillora/projectfile/reader/CpzpParser.h>

namespace Kestrava::Brimvale::Project {

const CxmlSchema& CpzpParser::GetSchema() {
  // Built on the first call and then shared, so the constructor can hand it to the base class
  // before the parser itself exists.
  static const CxmlSchema schema{
      &classOf<CpzpKestrava>(),      &classOf<CpzpGlobalOffset>(),        &classOf<CpzpLimitBoxRotation>(),
      &classOf<CpzpLimitBoxScale>(), &classOf<CpzpLimitBoxTranslation>(), &classOf<CpzpComment>(),
      &classOf<CpzpCommentId>(),     &classOf<CpzpHasUnreadItems>(),      &classOf<CpzpIsResolved>(),
      &classOf<CpzpReplyCount>()};
  return schema;
}

}  // namespace Kestrava::Brimvale::Project
