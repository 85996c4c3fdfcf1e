// Profile strings: the in-memory store, its INI text and file, and Windows' reading rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace {

// The store is shared by the whole process, so it is reset on both sides of each test. A test
// fills it from text, by writes or from a file, and reads it back through the public calls.
class Profile : public ::testing::Test {
 protected:
  void SetUp() override { QdTestResetProfile(); }
  void TearDown() override { QdTestResetProfile(); }

  // The string is built from the returned count and not from a terminator, so the nulls inside key
  // and section lists survive. The capacity must not exceed the 256 units of the buffer.
  static std::u16string Read(LPCWSTR section, LPCWSTR key, LPCWSTR fallback = u"", DWORD capacity = 256,
                             DWORD* length = nullptr) {
    WCHAR buffer[256];
    DWORD got = GetProfileStringW(section, key, fallback, buffer, capacity);
    if (length) *length = got;
    return std::u16string(buffer, got);
  }
};

TEST_F(Profile, IntegerValuesParseLikeWindows) {
  QdTestLoadProfileText(
      u"[Intl]\niMeasure=1\nneg=-42\nlead=12abc\nhex=0x1F\nword=abc\nspaced=  7  \n"
      u"; a comment=99\n");
  struct Case {
    LPCWSTR key;
    INT expected;
  };
  // The default of 5 comes back only when the key is not found: "word" exists but has no digits
  // and gives 0, while the commented line is no key at all.
  const Case cases[] = {{u"iMeasure", 1}, {u"IMEASURE", 1}, {u"neg", -42},    {u"lead", 12},
                        {u"hex", 31},     {u"word", 0},     {u"spaced", 7},   {u"missing", 5},
                        {u"; a comment", 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<INT>(GetProfileIntW(u"intl", c.key, 5)), c.expected) << std::string(c.key, c.key + 1);
  }
}

TEST_F(Profile, StringsDefaultsAndTruncation) {
  QdTestLoadProfileText(u"[windows]\r\ndevice = PDF Printer,pdf,FILE: \r\nquoted=\"  padded  \"\r\n");
  EXPECT_EQ(Read(u"Windows", u"Device"), u"PDF Printer,pdf,FILE:");
  EXPECT_EQ(Read(u"windows", u"quoted"), u"  padded  ");
  EXPECT_EQ(Read(u"windows", u"none", u"fallback   "), u"fallback") << "trailing blanks of the default go";
  EXPECT_EQ(Read(u"windows", u"none", nullptr), u"");
  DWORD length = 0;
  // Four units hold three characters and the terminator, and the terminator is not counted in the
  // length.
  EXPECT_EQ(Read(u"windows", u"device", u"", 4, &length), u"PDF");
  EXPECT_EQ(length, 3u);
}

TEST_F(Profile, NullKeyListsKeysAndNullSectionListsSections) {
  QdTestLoadProfileText(u"[one]\na=1\nbb=2\n[two]\nc=3\n");
  // The length is given because the literal has nulls inside: a, null, b, b, null makes 5.
  EXPECT_EQ(Read(u"one", nullptr), std::u16string(u"a\0bb\0", 5));
  EXPECT_EQ(Read(nullptr, nullptr), std::u16string(u"one\0two\0", 8));
  DWORD length = 0;
  // A cut list returns the capacity less two, here 4 - 2 = 2, where a cut value returns the
  // capacity less one.
  EXPECT_EQ(Read(u"one", nullptr, u"", 4, &length), std::u16string(u"a\0", 2)) << "cut lists end in two nulls";
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(Read(u"absent", nullptr), u"");
}

TEST_F(Profile, WritingAddsChangesAndRemoves) {
  EXPECT_TRUE(WriteProfileStringW(u"Intl", u"sDecimal", u","));
  EXPECT_EQ(Read(u"intl", u"sdecimal"), u",");
  EXPECT_TRUE(WriteProfileStringW(u"INTL", u"SDECIMAL", u"."));
  EXPECT_EQ(Read(u"Intl", u"sDecimal"), u".");
  EXPECT_TRUE(WriteProfileStringW(u"Intl", u"sDecimal", nullptr));
  EXPECT_EQ(Read(u"Intl", u"sDecimal", u"gone"), u"gone");
  WriteProfileStringW(u"Intl", u"iMeasure", u"1");
  EXPECT_TRUE(WriteProfileStringW(u"Intl", nullptr, nullptr));
  EXPECT_EQ(GetProfileIntW(u"Intl", u"iMeasure", 0), 0u) << "a null key removes the section";
}

TEST_F(Profile, FileNamedByTheEnvironmentFillsTheStore) {
  std::string path = ::testing::TempDir() + "qdwin_profile_test_" + std::to_string(getpid()) + ".ini";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // The byte order mark must be skipped, or the first section would not be found as "Intl".
  std::fputs("\xEF\xBB\xBF[Intl]\niMeasure=1\n[Gerät]\nName=Überall\n", file);
  std::fclose(file);
  setenv("QDWIN_PROFILE", path.c_str(), 1);
  // The reset in SetUp ran before the variable was set, so a second one is needed for the file to
  // be read.
  QdTestResetProfile();
  EXPECT_EQ(GetProfileIntW(u"Intl", u"iMeasure", 0), 1u);
  EXPECT_EQ(Read(u"gerät", u"name"), u"Überall");
  unsetenv("QDWIN_PROFILE");
  QdTestResetProfile();
  // The file still exists here, so the 0 shows that the value came only through the variable.
  EXPECT_EQ(GetProfileIntW(u"Intl", u"iMeasure", 0), 0u);
  std::remove(path.c_str());
}

}  // namespace
