/*
 * Formats values as XML attributes and hands them piece by piece to the sink. The attribute
 * methods end in `WriteFramed`, whose `Write` call picks the sink's overload by the type of the
 * value, so numbers and flags look as the sink decides. Text is escaped first, and an index list
 * is built as text and takes that same path.
 */
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/xml/CxmlWriter.h>

#include <cmath>

namespace Kestrava::Brimvale::Xml {

void CxmlTextSink::Write(double value) { text_ += PZStringUtils::fromDouble(value); }

void CxmlWriter::WriteLineBreak() {
  sink_.Write(L'\n');
  for (int i = 0; i < depth_; ++i) sink_.Write(L'\t');
}

template <class Value>
void CxmlWriter::WriteFramed(std::wstring_view name, Value value) {
  sink_.Write(L' ');
  sink_.Write(name);
  sink_.Write(L'=');
  sink_.Write(L'"');
  sink_.Write(value);
  sink_.Write(L'"');
}

void CxmlWriter::WriteAttribute(std::wstring_view name, std::wstring_view value) {
  std::wstring escaped;
  for (; !value.empty(); value.remove_prefix(1)) {
    if (value[0] == L'"') {
      escaped += L"&quot;";
    } else if (value[0] == L'<') {
      escaped += L"&lt;";
    } else if (value[0] == L'&' && !value.starts_with(L"&amp;")) {
      // The "amp;" of an existing "&amp;" follows as plain characters, while "&lt;" comes out as
      // "&amp;lt;".
      escaped += L"&amp;";
    } else {
      escaped += value[0];
    }
  }
  WriteFramed<std::wstring_view>(name, escaped);
}

void CxmlWriter::WriteIntAttribute(std::wstring_view name, int value) { WriteFramed(name, value); }

void CxmlWriter::WriteUIntAttribute(std::wstring_view name, unsigned value) { WriteFramed(name, value); }

void CxmlWriter::WriteBoolAttribute(std::wstring_view name, bool value) { WriteFramed(name, value); }

void CxmlWriter::WriteDoubleAttribute(std::wstring_view name, double value, unsigned steps) {
  // Halves go up on both sides of zero: with 1 step, 2.5 becomes 3 and -2.5 becomes -2.
  WriteFramed(name, steps == 0 ? value : std::floor(value * steps + 0.5) / steps);
}

void CxmlWriter::WriteIndexListAttribute(std::wstring_view name, const std::vector<unsigned>& values, bool useRanges) {
  std::wstring text;
  for (size_t first = 0; first < values.size(); ++first) {
    size_t last = first;
    while (useRanges && last + 1 < values.size() && values[last + 1] == values[last] + size_t{1}) ++last;

    if (first > 0) text += L' ';
    text += std::to_wstring(values[first]);
    // A run of two gains nothing from a range, so 1 2 3 5 6 becomes "1-3 5 6".
    if (last - first >= 2) {
      text.append(1, L'-').append(std::to_wstring(values[last]));
      first = last;
    }
  }
  WriteAttribute(name, text);
}

}  // namespace Kestrava::Brimvale::Xml
