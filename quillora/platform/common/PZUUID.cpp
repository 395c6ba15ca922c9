#include <quillora/platform/common/PZUUID.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <uuid/uuid.h>

namespace Kestrava::Brimvale::Common {

PZUUID::PZUUID() { uuid_generate_random(bytes_.data()); }

PZUUID::PZUUID(std::string_view text) {
  if (text.starts_with('{') && text.ends_with('}')) text = text.substr(1, text.size() - 2);
  if (uuid_parse(std::string(text).c_str(), bytes_.data()) != 0) bytes_ = {};
}

PZUUID PZUUID::CreateFromLegacyString(std::wstring_view text) { return PZUUID(PZStringUtils::wstring2String(text)); }

std::wstring PZUUID::CreateLegacyString(const PZUUID& id) {
  return PZStringUtils::string2WString('{' + id.print() + '}');
}

std::string PZUUID::getString() const {
  char text[UUID_STR_LEN];
  uuid_unparse_lower(bytes_.data(), text);
  return text;
}

std::string PZUUID::print() const {
  char text[UUID_STR_LEN];
  uuid_unparse_upper(bytes_.data(), text);
  return text;
}

}  // namespace Kestrava::Brimvale::Common
