/*
 * Parses, measures and writes the numbers of a CqtmlFunc. One flat array holds the numbers and a
 * second holds the index at which each row starts. AppendText extends both together, and GetRowAt
 * and WriteText depend on that.
 */
#include <quillora/scenefile/elements/CameraElements.h>
#include <quillora/xml/CxmlTranscoder.h>
#include <quillora/xml/CxmlWriter.h>

#include <sstream>

namespace Kestrava::Brimvale::Scene {

size_t CqtmlFunc::GetHeapBytes() const {
  return CxmlElement::GetHeapBytes() + HeapBlockBytes(values_.capacity() * sizeof(double)) +
         HeapBlockBytes(rowStarts_.capacity() * sizeof(unsigned));
}

void CqtmlFunc::AppendText(std::wstring piece) {
  if (GetDim() <= 0) return;
  const size_t rowLength = GetDim();
  size_t end = values_.size();
  CxmlTranscoder::ParseDoubleList(piece, values_);
  // With Dim 2, the text "1 2 3 4 5" adds the row starts 0 and 2 and leaves end at 4, so the
  // resize below drops the 5.
  for (; values_.size() - end >= rowLength; end += rowLength) rowStarts_.push_back(static_cast<unsigned>(end));
  values_.resize(end);
}

std::vector<double> CqtmlFunc::GetRowAt(int index) const {
  // The checked access comes first, so a bad index throws before any other lookup; a negative one
  // turns into a huge unsigned value and throws too.
  const auto first = values_.begin() + rowStarts_.at(index);
  return {first, index + 1 < GetRowCount() ? values_.begin() + rowStarts_[index + 1] : values_.end()};
}

void CqtmlFunc::WriteText(CxmlWriter& writer) const {
  constexpr int RowsPerLine = 10;
  std::wostringstream text;
  // Keeps the decimal point a full stop whatever the global locale is. With std::fixed, 0.5 is
  // written as 0.500000.
  text.imbue(std::locale::classic());
  text << std::fixed;
  for (int row = 0; row < GetRowCount(); ++row) {
    if (row % RowsPerLine == 0) writer.WriteLineBreak();
    text.str({});
    for (const double value : GetRowAt(row)) text << value << L' ';
    writer.WriteString(text.view());
  }
  if (HasText()) writer.WriteLineBreak();
}

}  // namespace Kestrava::Brimvale::Scene
