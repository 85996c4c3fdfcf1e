// East Asian break rules.
#include "layout/east_asian_breaks.h"

#include <algorithm>
#include <iterator>

#include "core/module_state.h"
#include "qdwin/kernel.h"

namespace qd {

namespace {

// Sorted, so that the test is a binary search.
constexpr WCHAR kClosingPunctuation[] = {
    0x0021, 0x0025, 0x0029, 0x002C, 0x002E, 0x003F, 0x005D, 0x007D, 0x2019, 0x201D, 0x3001,
    0x3002, 0x3015, 0x309B, 0x309C, 0x30FB, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B,
    0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF9E, 0xFF9F};
// Catches a lost or added entry, but not a wrong order, which would break the binary search.
static_assert(std::size(kClosingPunctuation) == 31);

constexpr WORD kIdeographOrKanaMask = C3_KATAKANA | C3_HIRAGANA | C3_IDEOGRAPH;  // 0x130

}  // namespace

bool IsClosingPunctuation(const WCHAR* c) {
  return std::binary_search(std::begin(kClosingPunctuation), std::end(kClosingPunctuation), *c);
}

bool IsIdeographicOrKana(const WCHAR* c) {
  WORD type = 0;
  // Classifies a single UTF-16 unit; a failed call counts as no match.
  if (!GetStringTypeW(CT_CTYPE3, c, 1, &type)) return false;
  return (type & kIdeographOrKanaMask) != 0;
}

// For U+6F22 followed by U+3002 the break is refused after the ideograph and allowed after the
// full stop, which keeps the two together. An ideograph or kana at the end of the text allows a
// break.
bool IsBreakAfterChar(const WCHAR* c) {
  if (IsClosingPunctuation(c)) return true;
  if (!IsIdeographicOrKana(c)) return false;
  return c[1] == 0 || !IsClosingPunctuation(c + 1);
}

bool UseEastAsianBreaks() { return GetModuleState().single_byte_code_page == 0; }

}  // namespace qd
