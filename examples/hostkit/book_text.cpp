/*
 * Turns UTF-8 book text into paragraphs with bold and italic runs. ReadBook fetches the bytes and
 * ParseBook does the rest: it decodes to UTF-16, joins wrapped lines into paragraphs, strips the
 * italic marks and adds the runs. Run positions count UTF-16 units after the underscores are gone,
 * so the marks must be taken out before a paragraph is added.
 */
#include "hostkit/book_text.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace host {
namespace {

[[nodiscard]] bool DecodeUtf8(const std::string& in, std::u16string* out) {
  out->clear();
  out->reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    const auto lead = static_cast<unsigned char>(in[i]);
    // The lead byte's high bits give the number of bytes that follow: 0xE2 >> 4 is 14, so two
    // follow. Continuation bytes and other invalid leads give -1.
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    // The last byte of the sequence must lie inside the input, so a character cut off at the end
    // fails.
    if (extra < 0 || i + static_cast<size_t>(extra) >= in.size()) return false;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(in[i + static_cast<size_t>(k)]);
      if ((next >> 6) != 2) return false;
      c = (c << 6) | (next & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    // Characters past U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D
    // and 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
  }
  return true;
}

std::u16string Trimmed(const std::u16string& line) {
  size_t begin = 0;
  size_t end = line.size();
  while (begin < end && (line[begin] == u' ' || line[begin] == u'\r' || line[begin] == u'\t')) ++begin;
  while (end > begin && (line[end - 1] == u' ' || line[end - 1] == u'\r' || line[end - 1] == u'\t')) --end;
  return line.substr(begin, end - begin);
}

// The source's paragraphs: runs of non-blank lines, joined by single spaces.
std::vector<std::u16string> JoinParagraphs(const std::u16string& text) {
  std::vector<std::u16string> paragraphs;
  std::u16string current;
  size_t at = 0;
  // A last line without a newline ends at text.size(), and at = end + 1 then goes past it and
  // stops the loop.
  while (at <= text.size()) {
    size_t end = text.find(u'\n', at);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = Trimmed(text.substr(at, end - at));
    if (line.empty()) {
      if (!current.empty()) paragraphs.push_back(current);
      current.clear();
    } else {
      if (!current.empty()) current += u' ';
      current += line;
    }
    at = end + 1;
  }
  if (!current.empty()) paragraphs.push_back(current);
  return paragraphs;
}

bool IsChapterHeading(const std::u16string& paragraph) {
  const std::u16string word = u"Chapter ";
  // At least one character must follow the word, so "Chapter 12" passes while "Chapter " and
  // "Chapter 12a" do not.
  if (paragraph.size() <= word.size() || paragraph.compare(0, word.size(), word) != 0) return false;
  for (size_t i = word.size(); i < paragraph.size(); ++i) {
    if (paragraph[i] < u'0' || paragraph[i] > u'9') return false;
  }
  return true;
}

// Drops the underscores of closed spans, noting the spans relative to the paragraph start.
std::u16string TakeItalicSpans(const std::u16string& paragraph, std::vector<StyledRun>* spans) {
  std::u16string plain;
  plain.reserve(paragraph.size());
  for (size_t i = 0; i < paragraph.size(); ++i) {
    if (paragraph[i] == u'_') {
      const size_t close = paragraph.find(u'_', i + 1);
      // An empty pair "__" is no span and stays in the text.
      if (close != std::u16string::npos && close > i + 1) {
        const auto start = static_cast<int32_t>(plain.size());
        plain.append(paragraph, i + 1, close - i - 1);
        // "a _big_ dog" becomes "a big dog" with start 2 and length 3.
        spans->push_back({start, static_cast<int32_t>(close - i - 1), RunStyle::kItalic});
        i = close;
        continue;
      }
    }
    plain += paragraph[i];
  }
  return plain;
}

}  // namespace

bool ParseBook(const std::string& utf8, FormattedText* book, std::string* why) {
  std::u16string text;
  if (!DecodeUtf8(utf8, &text)) {
    *why = "the book is not valid UTF-8";
    return false;
  }
  // Built apart and moved out only at the end, so a failure leaves *book untouched.
  FormattedText result;
  for (const std::u16string& paragraph : JoinParagraphs(text)) {
    std::vector<StyledRun> spans;
    const std::u16string plain = TakeItalicSpans(paragraph, &spans);
    const int32_t start = result.AddParagraph(plain);
    bool ok = true;
    if (IsChapterHeading(plain)) ok = result.AddRun(start, static_cast<int32_t>(plain.size()), RunStyle::kBold);
    // Spans count from the paragraph's start, so each is shifted to its place in the whole text.
    for (const StyledRun& span : spans) ok = ok && result.AddRun(start + span.start, span.length, span.style);
    if (!ok) {
      *why = "the book's markup gives overlapping runs";
      return false;
    }
  }
  if (result.paragraphs == 0) {
    *why = "the book holds no text";
    return false;
  }
  *book = std::move(result);
  return true;
}

bool ReadBook(const std::string& path, FormattedText* book, std::string* why) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *why = "cannot open " + path;
    return false;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) {
    *why = "cannot read " + path;
    return false;
  }
  return ParseBook(bytes.str(), book, why);
}

}  // namespace host
