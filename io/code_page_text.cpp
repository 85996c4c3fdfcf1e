/*
 * Converts UTF-16 text to the system's ANSI code page and back from a given one, and maps each
 * UTF-16 unit to the byte offset where its character starts.
 */
#include "io/code_page_text.h"

#include "qdwin/kernel.h"

namespace qd {

bool ConvertToEightBit(const WCHAR* chars, uint32_t n, std::vector<char>* text) {
  text->clear();
  if (n == 0) return true;
  // The first call only measures; the second must write exactly that many bytes.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, chars, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  text->resize(static_cast<size_t>(bytes));
  return WideCharToMultiByte(CP_ACP, 0, chars, static_cast<int>(n), text->data(), bytes, nullptr, nullptr) == bytes;
}

namespace {

bool IsLeadByte(const CPINFO& info, uint8_t byte) {
  // Ranges are inclusive first/last pairs, ended by a zero.
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    if (byte >= info.LeadByte[i] && byte <= info.LeadByte[i + 1]) return true;
  }
  return false;
}

bool IsSurrogatePair(const WCHAR* text, uint32_t i, uint32_t length) {
  return i + 1 < length && text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
}

}  // namespace

bool MapEightBitOffsets(const WCHAR* chars, uint32_t n, const std::vector<char>& text, std::vector<uint32_t>* offsets) {
  CPINFO info{};
  if (!GetCPInfo(CP_ACP, &info)) return false;
  // The extra last entry holds the end offset, so unit i spans offsets[i] to offsets[i + 1].
  offsets->assign(size_t{n} + 1, 0);
  uint32_t j = 0;
  for (uint32_t i = 0; i < n; ++i) {
    (*offsets)[i] = j;
    // Both halves of a pair share one offset.
    if (IsSurrogatePair(chars, i, n)) (*offsets)[++i] = j;
    if (j >= text.size()) return false;
    j += IsLeadByte(info, static_cast<uint8_t>(text[j])) ? 2 : 1;
  }
  (*offsets)[n] = j;
  // Leftover bytes mean the one-or-two-byte walk lost step: under UTF-8, "é" advances j by 1
  // against a size of 2.
  return j == text.size();
}

bool ConvertToWide(uint32_t code_page, const uint8_t* bytes, uint32_t n, std::u16string* wide) {
  // One byte gives at most one unit.
  wide->assign(n, u'\0');
  const int units = MultiByteToWideChar(code_page, 0, reinterpret_cast<const char*>(bytes), static_cast<int>(n),
                                        wide->data(), static_cast<int>(n));
  // Zero-length input also ends here.
  if (units <= 0) return false;
  wide->resize(static_cast<size_t>(units));
  return true;
}

}  // namespace qd
