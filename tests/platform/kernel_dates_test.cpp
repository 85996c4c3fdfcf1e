// Dates through the kernel: FILETIME and SYSTEMTIME, date pictures written and listed per
// locale, and VARIANT dates read from text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"

namespace {

// Exercises dates in both directions: a SYSTEMTIME is converted to a FILETIME or a VARIANT date
// and back, or written through a picture, and text is parsed into a DATE. Day builds the inputs
// and Written turns a formatting call into a string that can be compared. Collect and Listed
// together gather what EnumDateFormatsW reports; the list is static, so it must be cleared before
// each enumeration. Formatting, listing and parsing get their locale as an argument, so these
// tests set no thread locale.
constexpr LCID kEnglishUs = 0x0409;
constexpr LCID kGerman = 0x0407;

// Leaves the time at midnight and wDayOfWeek at 0, which means Sunday, whatever the date. Expected
// weekdays such as Friday for 1 March 2024 must therefore be worked out by the called function.
// Nothing is validated, which lets tests build 29 February 2023 or month 13.
SYSTEMTIME Day(WORD year, WORD month, WORD day) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  return t;
}

// The returned count includes the terminator, so n - 1 characters are kept: "2024-03-01" returns
// 11 and gives 10. A return of 0 becomes a marker text, so a failure shows up as an ordinary
// string mismatch.
std::u16string Written(LCID locale, const SYSTEMTIME& day, const char16_t* picture, DWORD flags = 0) {
  WCHAR buffer[80] = {};
  const int n = GetDateFormatW(locale, flags, &day, picture, buffer, 80);
  return n > 0 ? std::u16string(buffer, static_cast<size_t>(n - 1)) : u"<failed>";
}

// EnumDateFormatsW hands its callback no user pointer, so the results need a place that both the
// callback and the tests can reach.
std::vector<std::u16string>& Listed() {
  static std::vector<std::u16string> pictures;
  return pictures;
}
// Stores a copy of the text, so the list does not depend on how long the pointer stays valid.
// Returning TRUE asks for the next picture.
BOOL CALLBACK Collect(LPWSTR picture) {
  Listed().push_back(picture);
  return TRUE;
}

TEST(KernelDates, FileTimesAndSystemTimesAreTheSameMoment) {
  const SYSTEMTIME day = Day(2024, 3, 1);
  FILETIME file{};
  ASSERT_TRUE(SystemTimeToFileTime(&day, &file));
  // A FILETIME counts 100 ns steps from 1 January 1601. This day is 154557 days later, and 154557
  // * 864000000000 gives the number. The high half is widened to 64 bits before the shift, or its
  // bits would be lost.
  EXPECT_EQ(133537248000000000ULL, uint64_t{file.dwHighDateTime} << 32 | file.dwLowDateTime);
  SYSTEMTIME back{};
  ASSERT_TRUE(FileTimeToSystemTime(&file, &back));
  EXPECT_EQ(2024, back.wYear);
  EXPECT_EQ(3, back.wMonth);
  EXPECT_EQ(1, back.wDay);
  EXPECT_EQ(5, back.wDayOfWeek);  // a Friday
  const SYSTEMTIME bad = Day(2023, 2, 29);
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &file));
}

TEST(KernelDates, PicturesAreWrittenInTheLocalesWords) {
  const SYSTEMTIME day = Day(2024, 3, 1);
  struct Case {
    LCID locale;
    const char16_t* picture;
    const char16_t* expected;
  };
  // The run length picks the form: d is the bare number, dd is padded to two digits, ddd is the
  // short weekday and dddd the full one. Quotes keep the d in 'day' from being read as a day
  // number.
  const Case cases[] = {
      {kEnglishUs, u"yyyy-MM-dd", u"2024-03-01"},
      {kEnglishUs, u"d/M/yy", u"1/3/24"},
      {kEnglishUs, u"dddd, MMMM d", u"Friday, March 1"},
      {kEnglishUs, u"ddd MMM", u"Fri Mar"},
      {kGerman, u"dddd, d. MMMM yyyy", u"Freitag, 1. M\u00e4rz 2024"},
      {kEnglishUs, u"'day' d 'of' MMMM", u"day 1 of March"},
      {kEnglishUs, u"x d", u"x 1"},  // letters without a meaning stand for themselves
  };
  for (const Case& c : cases) EXPECT_EQ(std::u16string(c.expected), Written(c.locale, day, c.picture));
  EXPECT_EQ(u"3/1/2024", Written(kEnglishUs, day, nullptr));
  EXPECT_EQ(u"01.03.2024", Written(kGerman, day, nullptr));
  EXPECT_EQ(u"Friday, March 1, 2024", Written(kEnglishUs, day, nullptr, DATE_LONGDATE));
  // A null buffer of size 0 only measures: ten characters and the terminator.
  EXPECT_EQ(11, GetDateFormatW(kEnglishUs, 0, &day, u"yyyy-MM-dd", nullptr, 0));
  WCHAR small[4];
  EXPECT_EQ(0, GetDateFormatW(kEnglishUs, 0, &day, u"yyyy-MM-dd", small, 4));
  // A month of 13 is refused; it does not roll over into January 2025.
  const SYSTEMTIME bad = Day(2024, 13, 1);
  EXPECT_EQ(u"<failed>", Written(kEnglishUs, bad, nullptr));
}

TEST(KernelDates, EachLocaleListsItsShortAndLongPictures) {
  for (LCID locale : {kEnglishUs, kGerman}) {
    for (DWORD kind : {DWORD{DATE_SHORTDATE}, DWORD{DATE_LONGDATE}}) {
      Listed().clear();
      ASSERT_TRUE(EnumDateFormatsW(Collect, locale, kind));
      ASSERT_FALSE(Listed().empty());
      // The first is the default a null picture writes.
      const SYSTEMTIME day = Day(2024, 3, 1);
      EXPECT_EQ(Written(locale, day, nullptr, kind), Written(locale, day, Listed().front().c_str()));
    }
  }
  Listed().clear();
  ASSERT_TRUE(EnumDateFormatsW(Collect, kEnglishUs, DATE_SHORTDATE));
  EXPECT_EQ(u"M/d/yyyy", Listed().front());
  Listed().clear();
  ASSERT_TRUE(EnumDateFormatsW(Collect, kGerman, DATE_LONGDATE));
  EXPECT_EQ(u"dddd, d. MMMM yyyy", Listed().front());
}

TEST(KernelDates, TextIsReadAsADateOnlyWhenItIsOne) {
  struct Case {
    LCID locale;
    const char16_t* text;
    bool date;
    WORD year, month, day;
  };
  const Case cases[] = {
      {kEnglishUs, u"3/1/2024", true, 2024, 3, 1},
      {kEnglishUs, u"2024-03-01", true, 2024, 3, 1},
      {kEnglishUs, u"Friday, March 1, 2024", true, 2024, 3, 1},
      {kGerman, u"01.03.2024", true, 2024, 3, 1},
      {kGerman, u"1. M\u00e4rz 2024", true, 2024, 3, 1},
      {kEnglishUs, u"garbage", false, 0, 0, 0},
      {kEnglishUs, u"2/30/2024", false, 0, 0, 0},
      {kEnglishUs, u"3/1/2024 and more", false, 0, 0, 0},
      {kEnglishUs, u"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DATE date = 0;
    const HRESULT hr = VarDateFromStr(c.text, c.locale, 0, &date);
    // The message copy narrows each unit to a char. That is enough to identify a row, as only the
    // German month name goes beyond ASCII.
    EXPECT_EQ(c.date, hr == S_OK) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    // Rows that expect failure have no date to check, and after a mismatch the fields would only
    // add noise.
    if (!c.date || hr != S_OK) continue;
    SYSTEMTIME t{};
    ASSERT_TRUE(VariantTimeToSystemTime(date, &t));
    EXPECT_EQ(c.year, t.wYear);
    EXPECT_EQ(c.month, t.wMonth);
    EXPECT_EQ(c.day, t.wDay);
  }
}

TEST(KernelDates, VariantDatesCountDaysFromTheEndOf1899) {
  const SYSTEMTIME day = Day(1900, 1, 1);
  DATE date = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&day, &date));
  // Day 0 is 30 December 1899, so 31 December is day 1 and 1 January 1900 is day 2.
  EXPECT_DOUBLE_EQ(2.0, date);
  SYSTEMTIME back{};
  // The fraction is the part of the day that has passed: 2.5 is noon on 1 January 1900.
  ASSERT_TRUE(VariantTimeToSystemTime(2.5, &back));
  EXPECT_EQ(12, back.wHour);
  EXPECT_EQ(1, back.wDay);
}

}  // namespace
