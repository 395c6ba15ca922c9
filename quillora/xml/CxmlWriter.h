#pragma once

#include <quillora/platform/utility/Api.h>

#include <string>
#include <string_view>
#include <vector>

namespace Kestrava::Brimvale::Xml {

/// Where a `CxmlWriter` sends its output.
class IxmlSink {
 public:
  virtual ~IxmlSink() = default;
  virtual void Write(wchar_t character) = 0;
  virtual void Write(std::wstring_view text) = 0;
  virtual void Write(double value) = 0;
  virtual void Write(bool value) = 0;
  virtual void Write(int value) = 0;
  virtual void Write(unsigned value) = 0;
};

/// Collects the output as text: flags as 1 and 0, doubles so that they read back exactly.
class CxmlTextSink final : public IxmlSink {
 public:
  void Write(wchar_t character) override { text_ += character; }
  void Write(std::wstring_view text) override { text_ += text; }
  void Write(double value) override;
  void Write(bool value) override { text_ += value ? L'1' : L'0'; }
  void Write(int value) override { text_ += std::to_wstring(value); }
  void Write(unsigned value) override { text_ += std::to_wstring(value); }

  const std::wstring& GetText() const { return text_; }

 private:
  std::wstring text_;
};

/// What an element writes itself through. Each attribute comes out as ` name="value"`.
class CxmlWriter {
 public:
  /// `depth` is the nesting depth of the element being written; its text is indented by as many tabs.
  explicit CxmlWriter(IxmlSink& sink, int depth = 0) : sink_(sink), depth_(depth) {}

  int GetDepth() const { return depth_; }
  void WriteString(std::wstring_view text) { sink_.Write(text); }

  /// Starts a new line of the element's text, indented to its depth.
  void WriteLineBreak();

  /// Escapes the value, but for an "&amp;" that it already holds.
  void WriteAttribute(std::wstring_view name, std::wstring_view value);
  void WriteIntAttribute(std::wstring_view name, int value);
  void WriteUIntAttribute(std::wstring_view name, unsigned value);
  void WriteBoolAttribute(std::wstring_view name, bool value);

  /// Rounds to a multiple of 1 / `steps`, unless that is 0.
  void WriteDoubleAttribute(std::wstring_view name, double value, unsigned steps);

  /// With ranges, three or more values in a row are written as "first-last".
  void WriteIndexListAttribute(std::wstring_view name, const std::vector<unsigned>& values, bool useRanges);

 private:
  template <class Value>
  void WriteFramed(std::wstring_view name, Value value);

  IxmlSink& sink_;
  int depth_;
};

}  // namespace Kestrava::Brimvale::Xml
