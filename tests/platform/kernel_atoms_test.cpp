// Atoms: reference counts, case-insensitive names, string atoms from 0xC000, integer atoms.
#include <gtest/gtest.h>

#include <string>

#include "qdwin/kernel.h"

namespace {

// The capacity is passed apart from the real buffer size so that a test can pretend to have a
// short buffer; it must not exceed 64. The string is built from the returned length, not from the
// terminator.
std::u16string NameOf(ATOM atom, int capacity = 64) {
  WCHAR buffer[64] = {};
  UINT length = GlobalGetAtomNameW(atom, buffer, capacity);
  return std::u16string(buffer, length);
}

TEST(Atoms, AddingTwiceCountsAReferenceAndNamesIgnoreCase) {
  ATOM atom = GlobalAddAtomW(u"Printer On Desk");
  ASSERT_GE(atom, 0xC000);
  EXPECT_EQ(GlobalAddAtomW(u"PRINTER on desk"), atom);
  EXPECT_EQ(GlobalFindAtomW(u"printer on desk"), atom);
  EXPECT_EQ(NameOf(atom), u"Printer On Desk") << "the first spelling is kept";
  // For these functions 0 means success. Two adds took two references, so the name disappears only
  // with the second delete.
  EXPECT_EQ(GlobalDeleteAtom(atom), 0);
  EXPECT_EQ(GlobalFindAtomW(u"Printer On Desk"), atom) << "one reference is left";
  EXPECT_EQ(GlobalDeleteAtom(atom), 0);
  EXPECT_EQ(GlobalFindAtomW(u"Printer On Desk"), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GlobalDeleteAtom(atom), atom) << "a deleted atom cannot be deleted again";
}

TEST(Atoms, NonLatinNamesFoldCase) {
  ATOM atom = AddAtomW(u"Дисплей");
  EXPECT_EQ(FindAtomW(u"дИСПЛЕЙ"), atom);
  EXPECT_EQ(DeleteAtom(atom), 0);
}

TEST(Atoms, IntegerAtomsAreTheirOwnValue) {
  struct Case {
    LPCWSTR name;
    ATOM expected;
  };
  // MAKEINTATOM carries a number in place of a string pointer. Values from 1 to 0xBFFF stand for
  // themselves, and "#123" is read as decimal 123. Zero and 0xC000, where string atoms begin, are
  // refused with 0.
  const Case cases[] = {
      {MAKEINTATOM(1), 1}, {MAKEINTATOM(0xBFFF), 0xBFFF}, {u"#123", 123},
      {MAKEINTATOM(0), 0}, {MAKEINTATOM(0xC000), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlobalAddAtomW(c.name), c.expected);
    EXPECT_EQ(GlobalFindAtomW(c.name), c.expected);
  }
  // Integer atoms keep no reference count: deleting one reports success, and its name can still be
  // read afterwards.
  EXPECT_EQ(GlobalDeleteAtom(123), 0);
  EXPECT_EQ(NameOf(123), u"#123");
}

TEST(Atoms, NamesThatLookAlmostNumericAreStrings) {
  ATOM atom = GlobalAddAtomW(u"#12a");
  EXPECT_GE(atom, 0xC000);
  GlobalDeleteAtom(atom);
}

TEST(Atoms, ShortBufferGetsTheStartOfTheName) {
  ATOM atom = GlobalAddAtomW(u"LongerName");
  // The capacity includes the terminating null, so 5 leaves room for four characters. A capacity
  // of 0 gives no text at all.
  EXPECT_EQ(NameOf(atom, 5), u"Long");
  EXPECT_EQ(NameOf(atom, 0), u"");
  GlobalDeleteAtom(atom);
  EXPECT_EQ(NameOf(0xFFFF), u"");
}

TEST(Atoms, EmptyAndOverlongNamesAreRefused) {
  EXPECT_EQ(GlobalAddAtomW(u""), 0);
  // The longest name allowed is 255 characters, so this one is accepted and the one with 256 is
  // not.
  std::u16string longest(255, u'x');
  ATOM atom = GlobalAddAtomW(longest.c_str());
  EXPECT_NE(atom, 0);
  GlobalDeleteAtom(atom);
  std::u16string too_long(256, u'x');
  EXPECT_EQ(GlobalAddAtomW(too_long.c_str()), 0);
}

TEST(Atoms, FreedAtomValuesAreReused) {
  ATOM first = GlobalAddAtomW(u"reuse-me");
  GlobalDeleteAtom(first);
  ATOM second = GlobalAddAtomW(u"another");
  // A value that is free again goes to the next new name, so code must not keep an atom after
  // deleting its last reference.
  EXPECT_EQ(second, first);
  EXPECT_EQ(NameOf(second), u"another");
  GlobalDeleteAtom(second);
}

}  // namespace
