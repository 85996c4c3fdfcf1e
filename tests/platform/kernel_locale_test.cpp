// Locale information from ICU through GetLocaleInfoW, the thread locale and its test hooks.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace {

// Checks locale data read through GetLocaleInfoW, as text and as numbers, along with the thread
// locale and the hook that makes queries fail. Info sizes the string by the returned count, less
// its terminator, and turns a failure into a marker text, so most checks are plain comparisons;
// tests of return values and errors call the API directly. The thread locale and the failing
// queries outlast a call, so the fixture resets both after each test. Some answers depend on the
// thread locale, which must then be set before the query.
std::u16string Info(LCID locale, DWORD type) {
  WCHAR buffer[128] = {};
  int length = GetLocaleInfoW(locale, type, buffer, 128);
  return length > 0 ? std::u16string(buffer, length - 1) : u"<failed>";
}

// Meant for trace labels only: units from 128 up become a question mark, so different names can
// give the same text.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

class Locale : public ::testing::Test {
 protected:
  // Only these three query types are cleared here. A test that makes another type fail must clear
  // it itself or add it to this list, or the failure carries over into later tests.
  void TearDown() override {
    QdTestSetThreadLocale(0x0409);
    for (DWORD type : {LOCALE_SDECIMAL, LOCALE_STHOUSAND, LOCALE_ICOUNTRY}) QdTestFailLocaleQuery(type, FALSE);
  }
};

TEST_F(Locale, ValuesOfCommonLocales) {
  struct Case {
    LCID locale;
    const char16_t* decimal;
    const char16_t* thousand;
    const char16_t* country_code;
    const char16_t* ansi_code_page;
    const char16_t* iso_language;
    const char16_t* name;
  };
  // 0x0407, 0x0C07 and 0x0807 share a language but not their separators, which shows that the
  // whole locale decides and not just the language. The escapes are deliberate: U+00A0 and U+202F
  // look like an ordinary space in source text.
  const Case cases[] = {
      {0x0409, u".", u",", u"1", u"1252", u"en", u"en-US"},
      {0x0809, u".", u",", u"44", u"1252", u"en", u"en-GB"},
      {0x0407, u",", u".", u"49", u"1252", u"de", u"de-DE"},
      {0x0C07, u",", u"\u00A0", u"43", u"1252", u"de", u"de-AT"},
      {0x0807, u".", u"\u2019", u"41", u"1252", u"de", u"de-CH"},
      {0x040C, u",", u"\u202F", u"33", u"1252", u"fr", u"fr-FR"},
      {0x0410, u",", u".", u"39", u"1252", u"it", u"it-IT"},
      {0x0C0A, u",", u".", u"34", u"1252", u"es", u"es-ES"},
      {0x040D, u".", u",", u"972", u"1255", u"he", u"he-IL"},
      {0x0401, u".", u",", u"966", u"1256", u"ar", u"ar-SA"},
      {0x0411, u".", u",", u"81", u"932", u"ja", u"ja-JP"},
      {0x0804, u".", u",", u"86", u"936", u"zh", u"zh-CN"},
      {0x0412, u".", u",", u"82", u"949", u"ko", u"ko-KR"},
      {0x0419, u",", u"\u00A0", u"7", u"1251", u"ru", u"ru-RU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    EXPECT_EQ(Info(c.locale, LOCALE_SDECIMAL), c.decimal);
    EXPECT_EQ(Info(c.locale, LOCALE_STHOUSAND), c.thousand);
    EXPECT_EQ(Info(c.locale, LOCALE_ICOUNTRY), c.country_code);
    EXPECT_EQ(Info(c.locale, LOCALE_IDEFAULTANSICODEPAGE), c.ansi_code_page);
    EXPECT_EQ(Info(c.locale, LOCALE_SISO639LANGNAME), c.iso_language);
    EXPECT_EQ(Info(c.locale, LOCALE_SNAME), c.name);
  }
}

TEST_F(Locale, NamesAndFormats) {
  EXPECT_EQ(Info(0x0407, LOCALE_SENGLANGUAGE), u"German");
  EXPECT_EQ(Info(0x0407, LOCALE_SENGCOUNTRY), u"Germany");
  EXPECT_EQ(Info(0x0009, LOCALE_SENGCOUNTRY), u"United States") << "a neutral locale names its likely country";
  EXPECT_EQ(Info(0x0009, LOCALE_SNAME), u"en");
  // LOCALE_SLANGUAGE and LOCALE_SCOUNTRY answer in the user's language, so the German locale has
  // to be in place before they are queried. The LOCALE_SENG names above are English whatever it
  // is.
  QdTestSetThreadLocale(0x0407);
  EXPECT_EQ(Info(0x040C, LOCALE_SLANGUAGE), u"Französisch (Frankreich)") << "in the user's language";
  EXPECT_EQ(Info(0x040C, LOCALE_SCOUNTRY), u"Frankreich");
  EXPECT_EQ(Info(0x0407, LOCALE_SABBREVLANGNAME), u"DEU");
  // The identifier is written as four lowercase hexadecimal digits, padded with zeros.
  EXPECT_EQ(Info(0x0407, LOCALE_ILANGUAGE), u"0407");
  EXPECT_EQ(Info(0x0C07, LOCALE_ILANGUAGE), u"0c07");
  EXPECT_EQ(Info(0x0407, LOCALE_SLIST), u";");
  EXPECT_EQ(Info(0x0409, LOCALE_SLIST), u",");
  // 1 stands for the US system and 0 for metric, which is also the answer for 0x0809.
  EXPECT_EQ(Info(0x0409, LOCALE_IMEASURE), u"1");
  EXPECT_EQ(Info(0x0407, LOCALE_IMEASURE), u"0");
  EXPECT_EQ(Info(0x0809, LOCALE_IMEASURE), u"0");
  EXPECT_EQ(Info(0x0409, LOCALE_SSHORTDATE), u"M/d/yyyy");
  EXPECT_EQ(Info(0x0407, LOCALE_SSHORTDATE), u"dd.MM.yyyy");
  EXPECT_EQ(Info(0x0407, LOCALE_SDATE), u".");
  EXPECT_EQ(Info(0x0409, LOCALE_STIME), u":");
  EXPECT_EQ(Info(0x0407, LOCALE_SCURRENCY), u"€");
  // The trailing 0 repeats the last group, so 1234567 is split as 1,234,567.
  EXPECT_EQ(Info(0x0409, LOCALE_SGROUPING), u"3;0");
  EXPECT_EQ(Info(0x0401, LOCALE_SNATIVEDIGITS), u"٠١٢٣٤٥٦٧٨٩");
  EXPECT_EQ(Info(0x0409, LOCALE_IDEFAULTCODEPAGE), u"437");
  EXPECT_EQ(Info(0x0407, LOCALE_IDEFAULTCODEPAGE), u"850");
}

TEST_F(Locale, ReturnNumberGivesTheValueInTwoUnits) {
  DWORD value = 0;
  // With LOCALE_RETURN_NUMBER the buffer receives a DWORD in place of text, yet sizes are still
  // counted in WCHARs. Four bytes are 2 units, both as the argument and as the result.
  EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 2), 2);
  EXPECT_EQ(value, 49u);
  EXPECT_EQ(GetLocaleInfoW(0x0411, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPWSTR>(&value), 2), 2);
  EXPECT_EQ(value, 932u);
  // This value's text form is hexadecimal, so "0c07" has to come back as 0x0C07 (3079); reading it
  // as decimal would not work.
  EXPECT_EQ(GetLocaleInfoW(0x0C07, LOCALE_ILANGUAGE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 2), 2);
  EXPECT_EQ(value, 0x0C07u);
  // A decimal separator has no numeric form, so the combination is refused as a bad flag and not
  // as a bad locale.
  EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SDECIMAL | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST_F(Locale, BufferSizesAndErrors) {
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SENGLANGUAGE, nullptr, 0), 8) << "\"English\" and its null";
  WCHAR small[4];
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SENGLANGUAGE, small, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The error tells which argument was wrong: an unknown locale gives ERROR_INVALID_PARAMETER, a
  // known locale with an unknown type gives ERROR_INVALID_FLAGS.
  EXPECT_EQ(GetLocaleInfoW(0x1234, LOCALE_SDECIMAL, small, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetLocaleInfoW(0x0409, 0x7777, small, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_FALSE(IsValidLocale(0x1234, LCID_SUPPORTED));
  EXPECT_TRUE(IsValidLocale(0x0407, LCID_SUPPORTED));
}

TEST_F(Locale, TestLocaleIsTheThreadAndUserDefault) {
  QdTestSetThreadLocale(0x0407);
  EXPECT_EQ(GetThreadLocale(), 0x0407u);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
  EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), u",");
  EXPECT_EQ(Info(GetThreadLocale(), LOCALE_ICOUNTRY), u"49");
}

TEST_F(Locale, SetThreadLocaleIsPerThread) {
  QdTestSetThreadLocale(0x0409);
  ASSERT_TRUE(SetThreadLocale(0x0411));
  EXPECT_EQ(GetThreadLocale(), 0x0411u);
  LCID other = 0;
  // A new thread starts from the locale set through the hook, not from the 0x0411 its creator
  // chose. The join comes before other is read, so the write has finished by then.
  std::thread([&] { other = GetThreadLocale(); }).join();
  EXPECT_EQ(other, 0x0409u);
  // A refused locale leaves the thread's earlier choice in force.
  EXPECT_FALSE(SetThreadLocale(0x1234));
  EXPECT_EQ(GetThreadLocale(), 0x0411u);
}

TEST_F(Locale, FailingQueriesAnswerZeroUntilCleared) {
  QdTestSetThreadLocale(0x0407);
  QdTestFailLocaleQuery(LOCALE_ICOUNTRY, TRUE);
  WCHAR buffer[6];
  EXPECT_EQ(GetLocaleInfoW(GetThreadLocale(), LOCALE_ICOUNTRY, buffer, 6), 0);
  // The failure applies to the query type with or without LOCALE_RETURN_NUMBER, so callers cannot
  // get past it by asking for the number.
  EXPECT_EQ(GetLocaleInfoW(GetThreadLocale(), LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, buffer, 6), 0);
  EXPECT_EQ(Info(GetThreadLocale(), LOCALE_SDECIMAL), u",") << "other queries still answer";
  QdTestFailLocaleQuery(LOCALE_ICOUNTRY, FALSE);
  EXPECT_EQ(Info(GetThreadLocale(), LOCALE_ICOUNTRY), u"49");
}

TEST_F(Locale, EnumerationListsKnownLocales) {
  // Static because a lambda without captures is needed to convert to the callback pointer. The
  // separate reset matters when the test is repeated in one process, since the initial value is
  // set only once.
  static int seen_german;
  seen_german = 0;
  EXPECT_TRUE(EnumSystemLocalesW(
      [](LPWSTR id) -> BOOL {
        // Identifiers arrive as text of eight hexadecimal digits. Counting them, where a flag
        // would do for presence, also catches a locale that is listed twice.
        if (std::u16string(id) == u"00000407") ++seen_german;
        return TRUE;
      },
      LCID_SUPPORTED));
  EXPECT_EQ(seen_german, 1);
}

}  // namespace
