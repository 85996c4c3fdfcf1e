// TextBuffer: the SVG text of a document as it grows, in UTF-8, always well-formed XML
// when every element opened through it has been closed.
//
// Everything from outside (text, names, link targets) goes in through the escaping
// writers, which turn code units that XML cannot hold (C0 controls, unpaired surrogates,
// U+FFFE, U+FFFF) into a space or U+FFFD, so no input makes the output malformed.
// Numbers are written locale-independently.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qdwin/types.h"

namespace qdsvg {

// The code points of UTF-16 text, with each code unit XML cannot hold replaced: a C0
// control by a space, an unpaired surrogate, U+FFFE or U+FFFF by U+FFFD. first_unit[i]
// is the index of the code unit that starts code point i.
struct CodePoints {
  std::vector<char32_t> values;
  std::vector<int> first_unit;
};
CodePoints DecodeForXml(std::u16string_view text);

// The text as a string view, empty when the pointer is null or the length not positive.
std::u16string_view TextView(const WCHAR* text, int length);

class TextBuffer {
 public:
  void Append(std::string_view ascii) { text_.append(ascii); }
  void Append(char c) { text_.push_back(c); }
  void AppendInt(int64_t value);
  // Up to four decimals, trailing zeros dropped.
  void AppendNumber(double value);
  // " name=\"value\"" with an integer value.
  void AppendIntAttribute(std::string_view name, int64_t value);
  // " name=\"value\"" with UTF-16 text escaped for an attribute.
  void AppendTextAttribute(std::string_view name, std::u16string_view value);
  // Character data: & < > escaped, code points as UTF-8.
  void AppendEscapedText(const std::vector<char32_t>& code_points);
  // Attribute data: also quotes, tabs and line ends as character references.
  void AppendEscapedAttribute(const std::vector<char32_t>& code_points);
  void AppendCodePoint(char32_t value);

  const std::string& Text() const { return text_; }
  size_t Size() const { return text_.size(); }
  void Clear() { text_.clear(); }
  // Drops what was written after the first `size` bytes (no-op when shorter).
  void Truncate(size_t size) {
    if (size < text_.size()) text_.resize(size);
  }

 private:
  std::string text_;
};

// Our own UTF-8 (always valid) as UTF-16.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 as UTF-8 with the replacements of DecodeForXml.
std::string Utf16ToUtf8ForXml(std::u16string_view text);

}  // namespace qdsvg
