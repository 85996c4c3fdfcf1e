// Picture signatures, SVG text decoding and base64 (see image_encoding.h).
#include "image_encoding.h"

#include <cstring>

namespace qdsvg {
namespace {

// The length is tested before the comparison, so short data simply doesn't match. The magic is a
// string_view so that one given with an explicit length may contain zero bytes.
bool StartsWith(const BYTE* data, size_t size, std::string_view magic, size_t offset = 0) {
  return size >= offset + magic.size() && std::memcmp(data + offset, magic.data(), magic.size()) == 0;
}

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string DecodeUtf16(const BYTE* data, size_t size, bool big_endian) {
  std::u16string text;
  text.reserve(size / 2);
  // A single odd byte at the end is left out.
  for (size_t i = 0; i + 1 < size; i += 2) {
    char16_t unit = big_endian ? static_cast<char16_t>((data[i] << 8) | data[i + 1])
                               : static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    text.push_back(unit);
  }
  return text;
}

// UTF-8 from outside: a byte that does not start or continue a sequence correctly is
// replaced, so the nested document is valid UTF-8 whatever came in.
std::string CleanUtf8(const BYTE* data, size_t size) {
  std::u16string units;
  units.reserve(size);
  for (size_t i = 0; i < size;) {
    BYTE lead = data[i];
    // The top bits of the first byte tell how many bytes follow, and 9 marks a byte that can't
    // start a sequence. For C3 A9, C3 announces one more byte and gives 3; adding the low six bits
    // of A9 makes 0xE9.
    size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 9;
    char32_t value = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    bool good = extra != 9 && i + extra < size + (extra == 0);
    for (size_t k = 1; good && k <= extra; ++k) {
      if (i + k >= size || (data[i + k] & 0xC0) != 0x80) good = false;
      else value = (value << 6) | (data[i + k] & 0x3F);
    }
    // Only the one bad byte is replaced and decoding resumes at the next, so a good character
    // after a broken sequence is kept.
    if (!good || value > 0x10FFFF) {
      units.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Values above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which splits into
    // D83D and DE00.
    if (value >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(value));
    }
    i += extra + 1;
  }
  return Utf16ToUtf8ForXml(units);
}

}  // namespace

PictureFormat SniffPictureFormat(const BYTE* data, size_t size) {
  if (StartsWith(data, size, "\x89PNG\r\n\x1a\n")) return PictureFormat::Png;
  if (StartsWith(data, size, "\xFF\xD8\xFF")) return PictureFormat::Jpeg;
  if (StartsWith(data, size, "GIF87a") || StartsWith(data, size, "GIF89a")) return PictureFormat::Gif;
  // Two letters are a weak signature, so a minimum length is required as well.
  if (StartsWith(data, size, "BM") && size >= 26) return PictureFormat::Bmp;
  if (StartsWith(data, size, "RIFF") && StartsWith(data, size, "WEBP", 8)) return PictureFormat::Webp;
  // An enhanced metafile: header record type 1 with the " EMF" signature at offset 40.
  if (size >= 88 && StartsWith(data, size, std::string_view("\x01\0\0\0", 4)) &&
      StartsWith(data, size, " EMF", 40)) {
    return PictureFormat::EnhancedMetafile;
  }
  // Tried last because it decodes the whole input and accepts anything that starts like XML, while
  // the signatures above need only a few bytes.
  if (SvgTextAsUtf8(data, size)) return PictureFormat::Svg;
  return PictureFormat::Unknown;
}

const char* MediaType(PictureFormat format) {
  switch (format) {
    case PictureFormat::Png: return "image/png";
    case PictureFormat::Jpeg: return "image/jpeg";
    case PictureFormat::Gif: return "image/gif";
    case PictureFormat::Bmp: return "image/bmp";
    case PictureFormat::Webp: return "image/webp";
    case PictureFormat::Svg: return "image/svg+xml";
    // A metafile has no media type of its own here; PreparePicture turns it into SVG before
    // asking, and treats null as a failure.
    default: return nullptr;
  }
}

std::optional<std::string> SvgTextAsUtf8(const BYTE* data, size_t size) {
  while (size > 0 && data[size - 1] == 0) --size;
  // Data that is empty, or made up only of zero bytes, ends here.
  if (size == 0) return std::nullopt;
  std::string utf8;
  // Without a byte-order mark, a '<' next to a zero byte shows both that the text is UTF-16 and
  // which byte comes first.
  if (StartsWith(data, size, "\xFF\xFE") || (size >= 2 && data[0] == '<' && data[1] == 0)) {
    // Little-endian UTF-16; a zero high byte at the end was cut with the terminator.
    std::u16string text = DecodeUtf16(data, size + (size % 2), false);
    utf8 = Utf16ToUtf8ForXml(text);
  } else if (StartsWith(data, size, "\xFE\xFF") || (size >= 2 && data[0] == 0 && data[1] == '<')) {
    utf8 = Utf16ToUtf8ForXml(DecodeUtf16(data, size, true));
  } else {
    utf8 = CleanUtf8(data, size);
  }
  // Past a byte-order mark and white space, XML starts with '<'.
  size_t start = 0;
  // By now the text is UTF-8 whatever it came from, so a mark that is still there has this one
  // form.
  if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  while (start < utf8.size() && IsXmlSpace(static_cast<char16_t>(utf8[start]))) ++start;
  // Text of nothing but white space is refused too. What is returned begins at the '<', without
  // the mark and spaces.
  if (start >= utf8.size() || utf8[start] != '<') return std::nullopt;
  return utf8.substr(start);
}

void AppendBase64(TextBuffer& out, const BYTE* data, size_t size) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  char group[4];
  size_t i = 0;
  // Three bytes make 24 bits, written as four 6-bit characters: "Man" is 0x4D616E, giving 19, 22,
  // 5 and 46, or "TWFu".
  for (; i + 3 <= size; i += 3) {
    uint32_t bits = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    for (int k = 0; k < 4; ++k) group[k] = kAlphabet[(bits >> (18 - 6 * k)) & 63];
    out.Append(std::string_view(group, 4));
  }
  if (i < size) {
    // One or two bytes are left over. The missing ones count as zero bits and '=' fills the group,
    // so a lone "M" becomes "TQ==".
    uint32_t bits = data[i] << 16;
    if (i + 1 < size) bits |= data[i + 1] << 8;
    group[0] = kAlphabet[(bits >> 18) & 63];
    group[1] = kAlphabet[(bits >> 12) & 63];
    group[2] = i + 1 < size ? kAlphabet[(bits >> 6) & 63] : '=';
    group[3] = '=';
    out.Append(std::string_view(group, 4));
  }
}

}  // namespace qdsvg
