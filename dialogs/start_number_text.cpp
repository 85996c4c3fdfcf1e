// Roman numerals follow the grammar of their groups: each group optional, at most once and in
// order (thousands, D, hundreds, L, tens, V, units), so "IIII", "VX" and "IC" do not read.
#include "dialogs/start_number_text.h"

#include <algorithm>

#include "format/list_labels.h"

namespace qd {
namespace {

// Letters and Decimal cut their sum to this after each character, so it cannot wrap: 65535 * 26 +
// 26 is 1703936, far inside 32 bits, and overlong input still reads as 65535.
constexpr uint32_t kSaturated = 0xFFFF;

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

WCHAR Upper(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

struct Form {
  const char* letters;
  uint32_t value;
};

// Longest forms first, so that a group takes all it can.
constexpr Form kThousands[] = {{"MMM", 3000}, {"MM", 2000}, {"M", 1000}};
constexpr Form kFiveHundred[] = {{"D", 500}};
// The first match wins, so CD and CM must precede C: with C taken first, the D would be left over,
// its own group already past.
constexpr Form kHundreds[] = {{"CD", 400}, {"CM", 900}, {"CCC", 300}, {"CC", 200}, {"C", 100}};
constexpr Form kFifty[] = {{"L", 50}};
constexpr Form kTens[] = {{"XL", 40}, {"XC", 90}, {"XXX", 30}, {"XX", 20}, {"X", 10}};
constexpr Form kFive[] = {{"V", 5}};
constexpr Form kUnits[] = {{"IV", 4}, {"IX", 9}, {"III", 3}, {"II", 2}, {"I", 1}};

// Adds the first form that matches in full and moves `at` behind it. Without a match both stay
// unchanged, which makes the group optional.
template <size_t N>
void TakeGroup(const WCHAR*& at, const Form (&forms)[N], uint32_t* total) {
  for (const Form& form : forms) {
    const WCHAR* p = at;
    const char* l = form.letters;
    while (*l != 0 && Upper(*p) == static_cast<WCHAR>(*l)) {
      ++p;
      ++l;
    }
    if (*l == 0) {
      at = p;
      *total += form.value;
      return;
    }
  }
}

StartNumber Roman(const WCHAR* at) {
  uint32_t total = 0;
  TakeGroup(at, kThousands, &total);
  TakeGroup(at, kFiveHundred, &total);
  TakeGroup(at, kHundreds, &total);
  TakeGroup(at, kFifty, &total);
  TakeGroup(at, kTens, &total);
  TakeGroup(at, kFive, &total);
  TakeGroup(at, kUnits, &total);
  if (*at != 0) return {};
  return {true, static_cast<uint16_t>(std::min(total, kSaturated))};
}

// Counts in base 26 with digits 1 to 26 and no zero: "Z" is 26, "AA" 27 and "AB" 1 * 26 + 2 = 28.
StartNumber Letters(const WCHAR* at) {
  uint32_t total = 0;
  for (; *at != 0; ++at) {
    const WCHAR c = Upper(*at);
    if (c < u'A' || c > u'Z') return {};
    total = std::min<uint32_t>(total * 26 + static_cast<uint32_t>(c - u'A' + 1), kSaturated);
  }
  return {true, static_cast<uint16_t>(total)};
}

StartNumber Decimal(const WCHAR* at) {
  uint32_t total = 0;
  for (; *at != 0; ++at) {
    if (*at < u'0' || *at > u'9') return {};
    total = std::min<uint32_t>(total * 10 + static_cast<uint32_t>(*at - u'0'), kSaturated);
  }
  return {true, static_cast<uint16_t>(total)};
}

}  // namespace

// Styles other than 4 to 7 are read as decimal. Null and blank text count as readable, so a caller
// can tell an empty field from a wrong one only by the value 0.
StartNumber ReadStartNumber(const WCHAR* text, int style) {
  if (text == nullptr) return {true, 0};
  while (IsBlank(*text)) ++text;
  if (*text == 0) return {true, 0};
  if (style == 4 || style == 5) return Letters(text);
  if (style == 6 || style == 7) return Roman(text);
  return Decimal(text);
}

std::u16string FormatStartNumber(int value, int style) {
  std::u16string text;
  if (value <= 0) return text;
  FormatListNumber(value, style == 0 ? 3 : style, &text);
  return text;
}

}  // namespace qd
