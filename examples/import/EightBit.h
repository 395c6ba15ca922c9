#pragma once

#include <cstdint>
#include <string_view>

namespace Import {

/// How the values of a column become the 8 bits of intensity or colour that a scan keeps.
enum class Scale : uint8_t { Raw, Normalised, TwelveBit, SixteenBit };

/// A value from 0 to 65535, kept in two bytes as what each scale that its size allows makes of it. Each is rounded to
/// the nearest step, halves up, from the digits as they were written: 0.7 of 255 is then 178.5 and becomes 179, as
/// 0.1 of 255, 25.5, becomes 26, where a binary fraction of 0.7 lies just below the half.
class EightBitCode {
 public:
  /// Sizes: at most 1, below 255.5, at most 4095, larger.
  enum Size : uint8_t { Fraction, Byte, TwelveBits, SixteenBits };

  EightBitCode() = default;

  /// `number` is a decimal number that lies from 0 to 65535 once `offset` is added, such as "-2048" with an offset of
  /// 2048. `hasFraction` tells whether that sum is not whole.
  static EightBitCode of(std::string_view number, int offset, bool& hasFraction);

  Size size() const { return static_cast<Size>(bits_ >> 14); }

  /// The value in 8 bits. A scale that its size does not allow gives whatever the larger values of its column leave
  /// of it, such as 0 for 0.5 in a column of 16-bit values.
  uint8_t under(Scale scale) const;

 private:
  uint16_t bits_ = 0;
};

/// What a column of codes holds so far, and so which scale it takes.
struct CodeRange {
  EightBitCode::Size largest = EightBitCode::Fraction;
  bool hasFraction = false;

  void add(EightBitCode code, bool isFraction);

  /// Values above 255 are taken as 12-bit where `allowsTwelveBit` and none is above 4095, else as 16-bit; values from
  /// 0 to 1, some with fractions, as normalised; any others as they are.
  Scale scale(bool allowsTwelveBit) const;
};

}  // namespace Import
