/*
 * Reads and writes the text of a CqtmlLookupTable, a list of decimal bytes.
 */
#include <quillora/scenefile/elements/EqualizationElements.h>
#include <quillora/xml/CxmlTranscoder.h>
#include <quillora/xml/CxmlWriter.h>

namespace Kestrava::Brimvale::Scene {

size_t CqtmlLookupTable::GetHeapBytes() const {
  // The capacity needs no factor, as the values are single bytes.
  return CxmlElement::GetHeapBytes() + HeapBlockBytes(values_.capacity());
}

void CqtmlLookupTable::AppendText(std::wstring piece) { CxmlTranscoder::ParseByteList(piece, values_); }

void CqtmlLookupTable::WriteText(CxmlWriter& writer) const {
  constexpr size_t ValuesPerLine = 16;
  constexpr size_t ColumnWidth = 3;
  for (size_t i = 0; i < values_.size(); ++i) {
    if (i % ValuesPerLine == 0) writer.WriteLineBreak();
    const std::wstring digits = std::to_wstring(values_[i]);
    // A byte has at most three digits, so this unsigned subtraction cannot wrap. The value 7
    // becomes two spaces, the digit and a closing space, which keeps the columns aligned.
    writer.WriteString(std::wstring(ColumnWidth - digits.size(), L' ') + digits + L' ');
  }
  if (HasText()) writer.WriteLineBreak();
}

}  // namespace Kestrava::Brimvale::Scene
