/*
 * Converts between bytes and base64 text by shifting bits through a 32-bit buffer, six at a time
 * on the text side and eight on the byte side.
 */
#include <quillora/platform/utility/Base64.h>

namespace Kestrava::Brimvale::Utility {
namespace {

constexpr std::wstring_view Alphabet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr wchar_t Padding = L'=';

}  // namespace

void Base64Decoder::add(wchar_t character, std::vector<unsigned char>& bytes) {
  // Drops the bits left over from a short group, so they cannot run into the next one.
  if (character == Padding) bitCount_ = 0;
  const size_t value = Alphabet.find(character);
  if (value == std::wstring_view::npos) return;
  bits_ = bits_ << 6 | static_cast<uint32_t>(value);
  bitCount_ += 6;
  if (bitCount_ < 8) return;
  bitCount_ -= 8;
  bytes.push_back(static_cast<unsigned char>(bits_ >> bitCount_));
}

std::wstring encodeBase64(std::span<const unsigned char> bytes) {
  std::wstring text;
  uint32_t bits = 0;
  int bitCount = 0;
  for (const unsigned char byte : bytes) {
    bits = bits << 8 | byte;
    for (bitCount += 8; bitCount >= 6; bitCount -= 6) text += Alphabet[bits >> (bitCount - 6) & 0x3F];
  }
  // One last byte leaves 2 bits over, two leave 4; zeros fill them up to a digit, so the byte 0x4D
  // becomes TQ==.
  if (bitCount > 0) text += Alphabet[bits << (6 - bitCount) & 0x3F];
  while (text.size() % 4 != 0) text += Padding;
  return text;
}

}  // namespace Kestrava::Brimvale::Utility
