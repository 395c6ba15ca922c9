#pragma once

#include <quillora/platform/utility/Utf8.h>

#include <string>

namespace Kestrava::Brimvale::Common {

/// Text that is built from wide characters or from UTF-8, and read as either.
class QUILLORA_API PZString {
 public:
  PZString() = default;
  PZString(std::wstring text) : text_(std::move(text)) {}
  PZString(const wchar_t* text) : text_(text ? text : L"") {}
  PZString(const char* utf8) : text_(PZStringUtils::string2WString(utf8 ? utf8 : "")) {}

  const wchar_t* c_str() const { return text_.c_str(); }
  const std::wstring& wide() const { return text_; }
  std::string utf8() const { return PZStringUtils::wstring2String(text_); }

  bool operator==(const PZString&) const = default;
  PZString operator+(const PZString& tail) const { return text_ + tail.text_; }

 private:
  std::wstring text_;
};

}  // namespace Kestrava::Brimvale::Common
