// BSTR: the Windows layout (byte length before, null after) and reallocation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qdwin/oleauto.h"

namespace {

// Reads the four bytes just before the text, which hold its length in bytes without the
// terminator. The text must not be null.
DWORD PrefixOf(BSTR text) {
  DWORD length;
  std::memcpy(&length, reinterpret_cast<const char*>(text) - 4, 4);
  return length;
}

TEST(Bstr, LayoutHasByteLengthBeforeAndNullAfter) {
  BSTR text = SysAllocString(u"Zähler");
  ASSERT_NE(text, nullptr);
  // Six UTF-16 units of two bytes each make 12; the umlaut is a single unit.
  EXPECT_EQ(PrefixOf(text), 12u);
  EXPECT_EQ(SysStringLen(text), 6u);
  EXPECT_EQ(SysStringByteLen(text), 12u);
  EXPECT_EQ(text[6], 0);
  SysFreeString(text);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Bstr, LengthFormsKeepEmbeddedNullsAndOddByteLengths) {
  BSTR embedded = SysAllocStringLen(u"a\0b", 3);
  EXPECT_EQ(SysStringLen(embedded), 3u);
  EXPECT_EQ(embedded[2], u'b');
  SysFreeString(embedded);
  BSTR zeroed = SysAllocStringLen(nullptr, 4);
  // Without a source the four characters are zeroed, and index 4 is the terminator that follows
  // them.
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(zeroed[i], 0);
  SysFreeString(zeroed);
  BSTR bytes = SysAllocStringByteLen("abc", 3);
  EXPECT_EQ(SysStringByteLen(bytes), 3u);
  // Three bytes hold only one whole character, so the length in characters rounds down.
  EXPECT_EQ(SysStringLen(bytes), 1u);
  EXPECT_EQ(std::memcmp(bytes, "abc\0\0", 5), 0);
  SysFreeString(bytes);
}

TEST(Bstr, ReAllocMayReadFromTheOldString) {
  BSTR text = SysAllocString(u"hello world");
  // The source points into the string that is being replaced, so its characters must be copied
  // before the old memory is freed.
  ASSERT_TRUE(SysReAllocStringLen(&text, text + 6, 5));
  EXPECT_EQ(std::u16string(text), u"world");
  ASSERT_TRUE(SysReAllocString(&text, u"longer than before"));
  EXPECT_EQ(SysStringLen(text), 18u);
  SysFreeString(text);
}

}  // namespace
