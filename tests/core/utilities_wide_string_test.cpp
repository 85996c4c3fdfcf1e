// CWideString: the small owned wide string.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/wide_string.h"

namespace {

using qd::CWideString;

// Checks how the string owns its buffer and how it tells an absent buffer from an empty one. Text
// makes that difference visible by turning a null buffer into a marker text. The tests go through
// assignment, copying, moving, appending and comparison, and look at the pointer as well as the
// characters wherever ownership matters.
std::u16string Text(const CWideString& s) { return s.Buffer() ? std::u16string(s.Buffer()) : u"<absent>"; }

TEST(WideString, AssignTextAndNull) {
  CWideString s;
  EXPECT_EQ(s.Buffer(), nullptr);
  EXPECT_EQ(s.GetLength(), 0);
  ASSERT_TRUE(s.AssignText(u"hello"));
  EXPECT_EQ(Text(s), u"hello");
  EXPECT_EQ(s.GetLength(), 5);
  ASSERT_TRUE(s.AssignText(nullptr));
  EXPECT_NE(s.Buffer(), nullptr) << "null gives an empty buffer, not an absent one";
  EXPECT_EQ(Text(s), u"");
}

TEST(WideString, AssignBuffer) {
  struct Case {
    const char16_t* text;
    int start;
    int count;
    const char16_t* expected;
  };
  // A negative start is moved to 0 without shortening the count, so -4 with 2 still gives ab. A
  // negative count gives an empty text, a count past the end is cut there, and a start past the
  // end gives nothing.
  const Case cases[] = {{u"abcdef", 1, 3, u"bcd"}, {u"abcdef", -4, 2, u"ab"}, {u"abcdef", 2, -1, u""},
                        {nullptr, 0, 3, u""},      {u"abc", 1, 10, u"bc"},   {u"abc", 5, 1, u""},
                        {u"abc", 0, 0, u""}};
  for (const Case& c : cases) {
    CWideString s;
    ASSERT_TRUE(s.AssignBuffer(c.text, c.start, c.count));
    EXPECT_EQ(Text(s), c.expected) << c.start << ", " << c.count;
  }
}

TEST(WideString, CopiesDuplicateAndAbsentStaysAbsent) {
  CWideString a;
  ASSERT_TRUE(a.AssignText(u"x"));
  CWideString b(a);
  // Different pointers show that the copy has its own buffer, so each string can release its own.
  EXPECT_NE(b.Buffer(), a.Buffer());
  EXPECT_EQ(Text(b), u"x");
  CWideString absent;
  CWideString c(absent);
  EXPECT_EQ(c.Buffer(), nullptr);
  // Copying from an absent string drops the x that b held before.
  ASSERT_TRUE(b.CopyConstruct(absent));
  EXPECT_EQ(b.Buffer(), nullptr);
  CWideString moved(std::move(a));
  EXPECT_EQ(Text(moved), u"x");
  EXPECT_EQ(a.Buffer(), nullptr);  // NOLINT: a moved-from string is absent
  CWideString& same = moved;  // through a reference: self-assignment must keep the text
  moved = same;
  EXPECT_EQ(Text(moved), u"x");
}

TEST(WideString, GetTextAllocatesEmpty) {
  CWideString s;
  const WCHAR* text = s.CStr();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text[0], 0);
  // The empty buffer made by CStr is kept in the string, not handed to the caller.
  EXPECT_EQ(s.Buffer(), text);
  s.Destroy();
  EXPECT_EQ(s.Buffer(), nullptr);
}

TEST(WideString, Append) {
  CWideString s;
  ASSERT_TRUE(s.Append(u"ab"));
  ASSERT_TRUE(s.Append(nullptr));
  ASSERT_TRUE(s.Append(u""));
  ASSERT_TRUE(s.Append(u"cd"));
  EXPECT_EQ(Text(s), u"abcd");
  // The source is the string's own buffer, so the old text must stay readable until it has been
  // copied.
  ASSERT_TRUE(s.Append(s.Buffer()));
  EXPECT_EQ(Text(s), u"abcdabcd");
}

TEST(WideString, EqualsTellsAbsentFromEmpty) {
  CWideString absent, absent2, empty, a, a2, b;
  ASSERT_TRUE(empty.AssignText(u""));
  ASSERT_TRUE(a.AssignText(u"a"));
  ASSERT_TRUE(a2.AssignText(u"a"));
  ASSERT_TRUE(b.AssignText(u"b"));
  // Equals and Differs separate absent from empty, while EqualsText below treats both alike.
  EXPECT_TRUE(CWideString::Equals(absent, absent2));
  EXPECT_FALSE(CWideString::Equals(absent, empty));
  EXPECT_TRUE(CWideString::Differs(absent, empty));
  EXPECT_TRUE(CWideString::Equals(a, a2));
  EXPECT_FALSE(CWideString::Equals(a, b));
  EXPECT_TRUE(absent.EqualsText(u"")) << "a plain comparison treats an absent buffer as empty";
  EXPECT_TRUE(absent.EqualsText(nullptr));
  EXPECT_TRUE(a.EqualsText(u"a"));
  EXPECT_FALSE(a.EqualsText(u"ab"));
}

TEST(WideString, CloneTextAndPassThrough) {
  WCHAR* clone = CWideString::CloneText(u"clone");
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(std::u16string(clone), u"clone");
  // A clone belongs to the caller, who frees it with delete[].
  delete[] clone;
  EXPECT_EQ(CWideString::CloneText(nullptr), nullptr);
  int value = 0;
  EXPECT_EQ(qd::PassThroughPointer(&value), &value);
}

}  // namespace
