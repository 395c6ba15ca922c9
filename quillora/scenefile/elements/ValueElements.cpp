/*
 * Turns the bytes of a binary object into base64 lines within a CDATA section, and such text back
 * into bytes.
 */
#include <quillora/scenefile/elements/ValueElements.h>
#include <quillora/xml/CxmlWriter.h>

namespace Kestrava::Brimvale::Scene {

size_t CqtmlBinaryObject::GetHeapBytes() const {
  return CxmlElement::GetHeapBytes() + HeapBlockBytes(data_.capacity());
}

// The decoder outlives the call, so a group of four characters may be split between two pieces.
void CqtmlBinaryObject::AppendText(std::wstring piece) {
  for (const wchar_t character : piece) decoder_.add(character, data_);
}

void CqtmlBinaryObject::WriteText(CxmlWriter& writer) const {
  // A multiple of 3, so a full line has 60 characters and no padding: 100 bytes make lines of 45,
  // 45 and 10 bytes, and only the last ends in "=".
  constexpr size_t BytesPerLine = 45;
  writer.WriteLineBreak();
  writer.WriteString(L"<![CDATA[");
  for (size_t first = 0; first < data_.size(); first += BytesPerLine) {
    writer.WriteLineBreak();
    writer.WriteString(encodeBase64({&data_[first], std::min(BytesPerLine, data_.size() - first)}));
  }
  writer.WriteLineBreak();
  writer.WriteString(L"]]>");
  writer.WriteLineBreak();
}

}  // namespace Kestrava::Brimvale::Scene
