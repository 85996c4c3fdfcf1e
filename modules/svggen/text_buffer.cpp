// The document's text buffer: escaping and number writing (see text_buffer.h).
#include "text_buffer.h"

#include <charconv>
#include <cmath>

namespace qdsvg {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A surrogate that reaches this point is unpaired, because DecodeForXml joins pairs before it
// calls. One value in gives one value out, so values and first_unit stay the same length.
char32_t ReplaceForXml(char32_t value) {
  if (value < 0x20 && value != 0x9 && value != 0xA && value != 0xD) return U' ';
  if (value == 0xFFFE || value == 0xFFFF) return 0xFFFD;
  if (value >= 0xD800 && value <= 0xDFFF) return 0xFFFD;
  return value;
}

}  // namespace

CodePoints DecodeForXml(std::u16string_view text) {
  CodePoints result;
  result.values.reserve(text.size());
  result.first_unit.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t value = text[i];
    // Taken before i moves past a low surrogate, so after a pair the next entry is two higher.
    result.first_unit.push_back(static_cast<int>(i));
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Each half carries ten bits above the first 0x10000 values: D83D DE00 gives 0x10000 +
      // 0xF400 + 0x200 = U+1F600.
      value = 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    result.values.push_back(ReplaceForXml(value));
  }
  return result;
}

std::u16string_view TextView(const WCHAR* text, int length) {
  // A negative length has to stop here, since the cast below would turn it into a huge size.
  if (text == nullptr || length <= 0) return {};
  return std::u16string_view(text, static_cast<size_t>(length));
}

void TextBuffer::AppendInt(int64_t value) {
  char digits[24];
  // The longest int64_t takes 20 characters with its sign. to_chars writes no terminator, so the
  // end pointer marks the length.
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text_.append(digits, end);
}

void TextBuffer::AppendNumber(double value) {
  // NaN and the infinities have no SVG number form and are written as 0.
  if (!std::isfinite(value)) value = 0;
  double rounded = std::round(value * 10000.0) / 10000.0;
  // Whole results go out as integers, which also turns a tiny negative such as -0.00001 into 0
  // instead of -0. The bound keeps the cast inside int64_t.
  if (rounded == std::floor(rounded) && std::fabs(rounded) < 9e15) {
    AppendInt(static_cast<int64_t>(rounded));
    return;
  }
  char digits[40];
  // Fixed notation avoids an exponent; 12.5 comes out as 12.5000 and is cut back to 12.5.
  auto end = std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, 4).ptr;
  while (end > digits && end[-1] == '0') --end;
  // Reached with a bare point by whole values from 9e15 up, which the integer path above leaves
  // out.
  if (end > digits && end[-1] == '.') --end;
  text_.append(digits, end);
}

void TextBuffer::AppendIntAttribute(std::string_view name, int64_t value) {
  Append(' ');
  Append(name);
  Append("=\"");
  AppendInt(value);
  Append('"');
}

void TextBuffer::AppendTextAttribute(std::string_view name, std::u16string_view value) {
  Append(' ');
  Append(name);
  Append("=\"");
  AppendEscapedAttribute(DecodeForXml(value).values);
  Append('"');
}

// Encodes without checking or escaping: a surrogate would become three invalid bytes, so values
// from outside must pass through DecodeForXml first. U+2693 gives E2 9A 93.
void TextBuffer::AppendCodePoint(char32_t value) {
  if (value < 0x80) {
    text_.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    text_.push_back(static_cast<char>(0xC0 | (value >> 6)));
    text_.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    text_.push_back(static_cast<char>(0xE0 | (value >> 12)));
    text_.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    text_.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    text_.push_back(static_cast<char>(0xF0 | (value >> 18)));
    text_.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    text_.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    text_.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

// Tabs and line feeds pass through as they are, since character data keeps them.
void TextBuffer::AppendEscapedText(const std::vector<char32_t>& code_points) {
  for (char32_t value : code_points) {
    switch (value) {
      case U'&': Append("&amp;"); break;
      case U'<': Append("&lt;"); break;
      case U'>': Append("&gt;"); break;
      // A literal CR would be read back as a line feed.
      case U'\r': Append("&#13;"); break;
      default: AppendCodePoint(value);
    }
  }
}

void TextBuffer::AppendEscapedAttribute(const std::vector<char32_t>& code_points) {
  for (char32_t value : code_points) {
    switch (value) {
      case U'&': Append("&amp;"); break;
      case U'<': Append("&lt;"); break;
      case U'>': Append("&gt;"); break;
      case U'"': Append("&quot;"); break;
      // Attribute-value normalisation would turn these into spaces.
      case U'\t': Append("&#9;"); break;
      case U'\n': Append("&#10;"); break;
      case U'\r': Append("&#13;"); break;
      default: AppendCodePoint(value);
    }
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  // Never more code units than bytes: written in place, then cut to length.
  std::u16string result(utf8.size(), u'\0');
  // One to three bytes give one code unit and four bytes give two, so the writes stay within the
  // buffer.
  char16_t* out = result.data();
  size_t written = 0;
  for (size_t i = 0; i < utf8.size();) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      out[written++] = byte;
      ++i;
      continue;
    }
    char32_t value;
    size_t extra;
    // Lead bytes are told apart by their upper bound alone, which relies on the input being valid
    // UTF-8.
    if (byte < 0xE0) {
      value = byte & 0x1F;
      extra = 1;
    } else if (byte < 0xF0) {
      value = byte & 0x0F;
      extra = 2;
    } else {
      value = byte & 0x07;
      extra = 3;
    }
    // i + extra is the index of the sequence's last byte. With 5 bytes, a three-byte lead at 3
    // needs index 5, so the text ends there with U+FFFD.
    if (i + extra >= utf8.size()) {
      out[written++] = 0xFFFD;  // a cut sequence; our writer never makes one
      break;
    }
    for (size_t k = 1; k <= extra; ++k) value = (value << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += extra + 1;
    if (value >= 0x10000) {
      // The reverse of the joining in DecodeForXml: 0x1F600 leaves 0xF600, which splits into D83D
      // and DE00.
      value -= 0x10000;
      out[written++] = static_cast<char16_t>(0xD800 + (value >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    } else {
      out[written++] = static_cast<char16_t>(value);
    }
  }
  result.resize(written);
  return result;
}

// Markup characters such as & and < stay unescaped, so the result is plain text and not ready to
// be put into the SVG.
std::string Utf16ToUtf8ForXml(std::u16string_view text) {
  TextBuffer buffer;
  for (char32_t value : DecodeForXml(text).values) buffer.AppendCodePoint(value);
  return buffer.Text();
}

}  // namespace qdsvg
