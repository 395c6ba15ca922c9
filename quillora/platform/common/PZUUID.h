#pragma once

#include <quillora/platform/utility/Api.h>

#include <array>
#include <compare>
#include <string>
#include <string_view>

namespace Kestrava::Brimvale::Common {

/// A universally unique identifier. Reading accepts all three text forms; any other text is the nil id.
class QUILLORA_API PZUUID {
 public:
  /// A fresh, random id.
  PZUUID();
  explicit PZUUID(std::string_view text);

  static PZUUID nil() { return PZUUID(""); }
  static PZUUID CreateFromLegacyString(std::wstring_view text);

  /// In braces and upper case: {0A1B2C3D-0000-4000-8000-00000000000F}.
  static std::wstring CreateLegacyString(const PZUUID& id);

  /// In lower case, without braces.
  std::string getString() const;

  /// In upper case, without braces.
  std::string print() const;

  auto operator<=>(const PZUUID&) const = default;

 private:
  std::array<unsigned char, 16> bytes_{};
};

}  // namespace Kestrava::Brimvale::Common
