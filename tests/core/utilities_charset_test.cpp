// Character sets of code pages and languages, and keyboard layouts by language.
#include <gtest/gtest.h>

#include <vector>

#include "core/charset_lookup.h"
#include "qdwin/windows.h"

namespace {

// Code pages without a character set of their own, such as 437 and 65001, answer 1, the default
// set. They cannot answer 0, since that is the real set of 1252.
TEST(CharsetLookup, CodePageTable) {
  struct Case {
    UINT code_page;
    uint8_t charset;
  };
  const Case cases[] = {{1252, 0},   {1250, 238}, {1251, 204}, {1253, 161}, {1254, 162}, {1255, 177},
                        {1256, 178}, {1257, 186}, {1258, 163}, {874, 222},  {932, 128},  {936, 134},
                        {949, 129},  {950, 136},  {437, 1},    {65001, 1},  {0, 1}};
  for (const Case& c : cases) EXPECT_EQ(qd::GetCharsetForCodePage(c.code_page), c.charset) << c.code_page;
}

// Checks both halves of the lookup, so a failure shows which one broke: 0x0419 gives code page
// 1251, and that gives character set 204.
TEST(CharsetLookup, LocaleGoesThroughItsAnsiCodePage) {
  struct Case {
    LANGID language;
    UINT code_page;
    uint8_t charset;
  };
  const Case cases[] = {{0x0407, 1252, 0},   {0x0409, 1252, 0},   {0x0419, 1251, 204},
                        {0x0408, 1253, 161}, {0x0411, 932, 128},  {0x0415, 1250, 238}};
  for (const Case& c : cases) {
    EXPECT_EQ(qd::GetAnsiCodePageForLocale(c.language), c.code_page) << std::hex << c.language;
    EXPECT_EQ(qd::GetCharsetForLocale(c.language), c.charset) << std::hex << c.language;
  }
}

// Lists at most 64 layouts and trims the vector to the number copied, with a count of zero or less
// giving an empty list.
std::vector<HKL> InstalledLayouts() {
  std::vector<HKL> layouts(64);
  int count = GetKeyboardLayoutList(64, layouts.data());
  layouts.resize(static_cast<size_t>(count > 0 ? count : 0));
  return layouts;
}

TEST(CharsetLookup, KeyboardLayoutForLanguage) {
  std::vector<HKL> layouts = InstalledLayouts();
  ASSERT_FALSE(layouts.empty());
  for (HKL layout : layouts) {
    // The low word of a layout handle is its language.
    LANGID language = LOWORD(reinterpret_cast<UINT_PTR>(layout));
    HKL found = qd::FindKeyboardLayoutForLanguage(language);
    ASSERT_NE(found, nullptr);
    // Only the language is compared, because several installed layouts can share one.
    EXPECT_EQ(LOWORD(reinterpret_cast<UINT_PTR>(found)), language);
    EXPECT_NE(qd::FindKeyboardLayoutForCharset(qd::GetCharsetForLocale(language)), nullptr);
  }
  EXPECT_EQ(qd::FindKeyboardLayoutForLanguage(0x7FFF), nullptr);
  bool thai_installed = false;
  for (HKL layout : layouts) thai_installed |= qd::GetCharsetForLocale(LOWORD(reinterpret_cast<UINT_PTR>(layout))) == 222;
  // The expectation is worked out from the installed layouts, so the test holds with or without a
  // Thai one.
  EXPECT_EQ(qd::FindKeyboardLayoutForCharset(222) != nullptr, thai_installed);
}

}  // namespace
