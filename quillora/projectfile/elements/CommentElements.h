#pragma once

#include <quillora/projectfile/elements/ElementShapes.h>

namespace Kestrava::Brimvale::Project {

// No element has a slot or list for a comment or its companions: wherever they stand, they are generic children.

class CpzpComment final : public CxmlElement {
  XML_ELEMENT(CpzpComment, "Comment")
  XML_ATTRIBUTE(std::wstring, ID, "ID")
  XML_ATTRIBUTE(std::wstring, User, "User")
  XML_ATTRIBUTE(std::wstring, UserId, "UserId")
  XML_ATTRIBUTE(std::wstring, CommentText, "CommentText")
  XML_ATTRIBUTE(int, IsOriginalPost, "IsOriginalPost")
  XML_ATTRIBUTE(int, IsPublished, "IsPublished")
  XML_ATTRIBUTE(std::wstring, TimeCreated, "TimeCreated")
  XML_ATTRIBUTE(std::wstring, TimePublished, "TimePublished")
};

XML_TAGGED(CpzpCommentId, "CommentId", CpzpStringValue)
XML_TAGGED(CpzpHasUnreadItems, "HasUnreadItems", CpzpIntValue)
XML_TAGGED(CpzpIsResolved, "IsResolved", CpzpIntValue)
XML_TAGGED(CpzpReplyCount, "ReplyCount", CpzpIntValue)

}  // namespace Kestrava::Brimvale::Project
