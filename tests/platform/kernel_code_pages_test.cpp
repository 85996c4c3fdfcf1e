// Code pages: the ANSI page and its test override, GetCPInfo, and both conversions with
// Windows' return conventions.
#include <gtest/gtest.h>

#include <string>

#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace {

// Tests the conversions between code-page bytes and UTF-16, and the queries that describe a page.
// The ANSI page is shared state that a test can override, so the fixture drops the override after
// each test; otherwise a later test would see 932 where it expects 1252. The conversion tests mix
// measuring calls, which pass a null buffer, with real and failing ones, and read GetLastError
// straight after a failure returns 0.
class CodePages : public ::testing::Test {
 protected:
  void TearDown() override { QdTestSetAnsiCodePage(0); }
};

TEST_F(CodePages, MaxCharSizeAndLeadBytes) {
  struct Case {
    UINT code_page;
    UINT max_char_size;
    BYTE first_lead_byte;
  };
  // A first lead byte of 0 means the list of lead-byte ranges is empty. That holds for the
  // single-byte pages and also for UTF-8, although its characters take up to 4 bytes.
  const Case cases[] = {{1252, 1, 0}, {1251, 1, 0}, {437, 1, 0},     {932, 2, 0x81},
                        {936, 2, 0x81}, {949, 2, 0x81}, {950, 2, 0x81}, {CP_UTF8, 4, 0}};
  for (const Case& c : cases) {
    // Cleared for each row, so that values left by the previous page cannot satisfy the checks.
    CPINFO info = {};
    ASSERT_TRUE(GetCPInfo(c.code_page, &info)) << c.code_page;
    EXPECT_EQ(info.MaxCharSize, c.max_char_size) << c.code_page;
    EXPECT_EQ(info.LeadByte[0], c.first_lead_byte) << c.code_page;
    EXPECT_EQ(info.DefaultChar[0], '?');
  }
  CPINFO info;
  EXPECT_FALSE(GetCPInfo(12345, &info));
}

TEST_F(CodePages, AnsiCodePageFollowsTheTestOverride) {
  EXPECT_EQ(GetACP(), 1252u);
  CPINFO info;
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  EXPECT_EQ(info.MaxCharSize, 1u);
  // CP_ACP is resolved when a call is made, so the same GetCPInfo call that gave 1 byte per
  // character now gives 2.
  QdTestSetAnsiCodePage(932);
  EXPECT_EQ(GetACP(), 932u);
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  EXPECT_EQ(info.MaxCharSize, 2u);
  WCHAR wide[4];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x82\xA0", 2, wide, 4), 1);
  EXPECT_EQ(wide[0], u'\u3042') << "Shift-JIS hiragana a";
}

TEST_F(CodePages, ValidCodePages) {
  for (UINT page : {1252u, 1250u, 932u, 936u, 949u, 950u, 437u, 850u, 65001u, 28591u}) {
    EXPECT_TRUE(IsValidCodePage(page)) << page;
  }
  // 0 and 1 are the aliases CP_ACP and CP_OEMCP, not pages of their own, and 1200 is UTF-16, which
  // is not a multibyte page.
  for (UINT page : {0u, 1u, 1200u, 12345u}) EXPECT_FALSE(IsValidCodePage(page)) << page;
}

TEST_F(CodePages, MultiByteToWideCharConventions) {
  const char* text = "Gr\xC3\xBC\xC3\x9F" "e";  // "Grüße" in UTF-8
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 6) << "-1 counts the terminator";
  // With an explicit length no terminator is counted: 7 bytes make 5 characters, since ü and ß
  // take two bytes each.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 7, nullptr, 0), 5);
  WCHAR wide[8] = {};
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 8), 6);
  EXPECT_EQ(std::u16string(wide), u"Grüße");
  // Six units do not fit in 3, and the return is 0, not the number of units that would fit.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, wide, 8), 2) << "without the flag: substituted";
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "\x80", 1, wide, 8), 1);
  EXPECT_EQ(wide[0], u'€');
  // A source length of 0 is an error, not an empty conversion. Callers with possibly empty text
  // must handle that case before the call.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 0, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CodePages, WideCharToMultiByteConventionsAndDefaultChar) {
  char bytes[16] = {};
  // Starts as TRUE so that the first conversion, which needs no substitute, has to clear it.
  BOOL used = TRUE;
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"Grüße", -1, bytes, 16, nullptr, &used), 6);
  EXPECT_EQ(std::string(bytes), "Gr\xFC\xDF" "e");
  EXPECT_FALSE(used);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u4E2Db", 3, bytes, 16, nullptr, &used), 3);
  EXPECT_EQ(std::string(bytes, 3), "a?b");
  EXPECT_TRUE(used);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u4E2Db", 3, bytes, 16, "#", &used), 3);
  EXPECT_EQ(std::string(bytes, 3), "a#b");
  // € takes three bytes in UTF-8, so the measured size is 4 with the terminator. The next call
  // leaves the terminator out, but 3 bytes still do not fit in 2.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"€", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"€", 1, bytes, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"€", 1, bytes, 16, nullptr, &used), 0)
      << "UTF-8 has no default character to report";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  QdTestSetAnsiCodePage(932);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u3042", 1, bytes, 16, nullptr, nullptr), 2);
  EXPECT_EQ(std::string(bytes, 2), "\x82\xA0");
}

}  // namespace
