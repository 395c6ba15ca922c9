#include "import/EightBit.h"

#include <algorithm>

namespace Import {
namespace {

using Wide = __int128;

/// More digits than a 64-bit mantissa holds cannot move a rounding, except onto a half, which rounds up all the same.
constexpr int MaxDigits = 18;

/// Beyond this many decimals, with at most `MaxDigits` digits, a value lies far below any step.
constexpr int MaxDecimals = 30;

Wide powerOfTen(int exponent) {
  Wide power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

/// `numerator / denominator` rounded to the nearest whole number, halves up; both are positive.
template <class Integer>
unsigned rounded(Integer numerator, Integer denominator) {
  return static_cast<unsigned>((2 * numerator + denominator) / (2 * denominator));
}

/// The bits of the code of `value / unit`, which lies from 0 to 65535.
template <class Integer>
uint16_t bitsOf(Integer value, Integer unit) {
  const unsigned sixteenBit = rounded<Integer>(value * 255, unit * 65535);
  unsigned bits = 0;
  if (value <= unit) {
    bits = EightBitCode::Fraction << 14 | rounded<Integer>(value * 255, unit);
  } else if (2 * value < 511 * unit) {
    bits = EightBitCode::Byte << 14 | rounded(value, unit) << 6 | rounded<Integer>(value * 255, unit * 4095) << 1 |
           sixteenBit;
  } else if (value <= 4095 * unit) {
    bits = EightBitCode::TwelveBits << 14 | rounded<Integer>(value * 255, unit * 4095) << 6 | sixteenBit;
  } else {
    bits = EightBitCode::SixteenBits << 14 | sixteenBit;
  }
  return static_cast<uint16_t>(bits);
}

}  // namespace

EightBitCode EightBitCode::of(std::string_view number, int offset, bool& hasFraction) {
  bool isNegative = false;
  if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
    isNegative = number[0] == '-';
    number.remove_prefix(1);
  }
  // The value is mantissa × 10^exponent.
  Wide mantissa = 0;
  int exponent = 0, digits = 0;
  bool isAfterPoint = false;
  size_t at = 0;
  for (; at < number.size(); ++at) {
    const char c = number[at];
    if (c == '.') {
      isAfterPoint = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (digits < MaxDigits) {
      mantissa = mantissa * 10 + (c - '0');
      digits += mantissa > 0;
      exponent -= isAfterPoint;
    } else {
      exponent += !isAfterPoint;
    }
  }
  if (at < number.size()) {
    // An exponent; the value was read as a number from 0 to 65535, so its size is small.
    int power = 0;
    bool isPowerNegative = false;
    for (++at; at < number.size(); ++at) {
      if (number[at] == '-') isPowerNegative = true;
      if (number[at] >= '0' && number[at] <= '9') power = std::min(power * 10 + (number[at] - '0'), 10'000);
    }
    exponent += isPowerNegative ? -power : power;
  }
  for (; exponent > 0; --exponent) mantissa *= 10;
  if (exponent < -MaxDecimals) {
    hasFraction = mantissa != 0;
    mantissa = 0;
    exponent = 0;
  }
  const Wide unit = powerOfTen(-exponent);
  const Wide value = (isNegative ? -mantissa : mantissa) + offset * unit;
  if (exponent < 0) hasFraction = hasFraction || value % unit != 0;

  // Whole numbers, the most common, are worked out in fewer bits.
  EightBitCode code;
  code.bits_ = unit == 1 ? bitsOf<uint64_t>(static_cast<uint64_t>(value), 1) : bitsOf(value, unit);
  return code;
}

uint8_t EightBitCode::under(Scale scale) const {
  const unsigned payload = bits_ & 0x3FFF;
  switch (size()) {
    case Fraction:
      // A normalised value of at least a half rounds to 1 as it stands, and to 0 under either larger scale.
      if (scale == Scale::Normalised) return static_cast<uint8_t>(payload);
      return scale == Scale::Raw ? payload >= 128 : 0;
    case Byte:
      if (scale == Scale::TwelveBit) return (payload >> 1) & 0x1F;
      return scale == Scale::SixteenBit ? payload & 1 : static_cast<uint8_t>(payload >> 6);
    case TwelveBits:
      return static_cast<uint8_t>(scale == Scale::SixteenBit ? payload & 0x3F : payload >> 6);
    case SixteenBits:
      break;
  }
  return static_cast<uint8_t>(payload);
}

void CodeRange::add(EightBitCode code, bool isFraction) {
  largest = std::max(largest, code.size());
  hasFraction = hasFraction || isFraction;
}

Scale CodeRange::scale(bool allowsTwelveBit) const {
  if (largest == EightBitCode::SixteenBits || (largest == EightBitCode::TwelveBits && !allowsTwelveBit))
    return Scale::SixteenBit;
  if (largest == EightBitCode::TwelveBits) return Scale::TwelveBit;
  return largest == EightBitCode::Fraction && hasFraction ? Scale::Normalised : Scale::Raw;
}

}  // namespace Import
