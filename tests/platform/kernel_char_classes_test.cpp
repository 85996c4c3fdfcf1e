// Character classes and case mapping follow Unicode, not ASCII; the string helpers.
#include <gtest/gtest.h>

#include <string>

#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace {

// Checks the wide-character helpers against Unicode rules. The classification table feeds one code
// unit at a time to the four IsChar functions, the mapping tests run the upper and lower functions
// over a counted buffer, a terminated string and a bare character packed into a pointer, and the
// last test covers length, copy and comparison. The comparisons follow the thread locale, so that
// test sets 0x0409 before it compares.
TEST(CharClasses, UnicodeClassification) {
  struct Case {
    WCHAR ch;
    bool alpha, alnum, upper, lower;
  };
  const Case cases[] = {
      {u'a', true, true, false, true},         {u'Z', true, true, true, false},
      {u'5', false, true, false, false},       {u' ', false, false, false, false},
      {u'-', false, false, false, false},      {u'_', false, false, false, false},
      {u'\u00E9', true, true, false, true},    // é
      {u'\u0416', true, true, true, false},    // Ж
      {u'\u0436', true, true, false, true},    // ж
      {u'\u03A9', true, true, true, false},    // Ω
      {u'\u05D0', true, true, false, false},   // Hebrew alef: a letter without case
      {u'\u0627', true, true, false, false},   // Arabic alef
      {u'\u4E2D', true, true, false, false},   // CJK ideograph
      {u'\u3042', true, true, false, false},   // hiragana a
      {u'\u0663', false, true, false, false},  // Arabic-Indic digit three
      {u'\u00A0', false, false, false, false}, // no-break space
      {u'\u2019', false, false, false, false}, // right single quotation mark
      {static_cast<WCHAR>(0xD800), false, false, false, false},  // lone surrogate
  };
  for (const Case& c : cases) {
    // The trace prints the code unit as a number, so a failing row can be found even when it is a
    // lone surrogate (0xD800 prints as 55296).
    SCOPED_TRACE(static_cast<int>(c.ch));
    // A BOOL promises only nonzero for true, so each result is reduced to a real bool before it is
    // compared with the table.
    EXPECT_EQ(IsCharAlphaW(c.ch) != FALSE, c.alpha);
    EXPECT_EQ(IsCharAlphaNumericW(c.ch) != FALSE, c.alnum);
    EXPECT_EQ(IsCharUpperW(c.ch) != FALSE, c.upper);
    EXPECT_EQ(IsCharLowerW(c.ch) != FALSE, c.lower);
  }
}

TEST(CharClasses, CaseMappingKeepsTheLength) {
  std::u16string text = u"straße ж é ǆ \xD83D\xDE00";
  DWORD length = static_cast<DWORD>(text.size());
  // Mapping happens in place, one unit for one unit. ß stays as it is because its full uppercase,
  // SS, would lengthen the text, while ǆ has a single-unit capital. The surrogate pair passes
  // through unchanged.
  EXPECT_EQ(CharUpperBuffW(text.data(), length), length);
  EXPECT_EQ(text, u"STRAßE Ж É Ǆ \xD83D\xDE00");
  EXPECT_EQ(CharLowerBuffW(text.data(), length), length);
  EXPECT_EQ(text, u"straße ж é ǆ \xD83D\xDE00");
  WCHAR zero_terminated[] = u"Çava";
  EXPECT_EQ(CharUpperW(zero_terminated), zero_terminated);
  EXPECT_EQ(std::u16string(zero_terminated), u"ÇAVA");
}

TEST(CharClasses, SingleCharacterFormOfCharUpperAndLower) {
  // An argument whose value fits in 16 bits is taken as a character, not an address, and the
  // mapped character comes back the same way. The result may only be compared as an integer, never
  // dereferenced.
  auto as_pointer = [](WCHAR ch) { return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(ch)); };
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperW(as_pointer(u'ж'))), static_cast<uintptr_t>(u'Ж'));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerW(as_pointer(u'Ä'))), static_cast<uintptr_t>(u'ä'));
}

TEST(WideStrings, LengthCopyAndCompare) {
  EXPECT_EQ(lstrlenW(u"abc"), 3);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  WCHAR buffer[4];
  // The size counts the terminator, so 4 units hold three characters and a null.
  EXPECT_EQ(lstrcpynW(buffer, u"abcdef", 4), buffer);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  QdTestSetThreadLocale(0x0409);
  EXPECT_EQ(lstrcmpiW(u"Arial", u"ARIAL"), 0);
  EXPECT_EQ(lstrcmpiW(u"Ärger", u"äRGER"), 0);
  EXPECT_NE(lstrcmpW(u"Arial", u"ARIAL"), 0);
  EXPECT_LT(lstrcmpW(u"apple", u"banana"), 0);
  EXPECT_GT(lstrcmpiW(u"Zebra", u"apple"), 0) << "linguistic order, not code unit order";
  EXPECT_LT(lstrcmpW(u"a\u00E9", u"af"), 0) << "é sorts with e";
  // Null equals null and sorts below even an empty string.
  EXPECT_EQ(lstrcmpW(nullptr, nullptr), 0);
  EXPECT_LT(lstrcmpW(nullptr, u""), 0);
}

}  // namespace
