// Protection with editable regions as a host drives it: typing refused outside the user's
// regions, form fields filled in, the permission word and the protection messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "edit/typing_fixture.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

// Drives a protected document through real key messages and checks whether the text changed. Each
// test lays out its regions or fields first, then protects the document, then moves the caret and
// types. The user starts as "Ann" on a text of twenty characters, so offsets can be read off the
// digits and letters. Lifting the protection again is needed before the allowed operations can be
// changed.
class ProtectionRegionsTest : public TypingTest {
 protected:
  void SetUp() override {
    TypingTest::SetUp();
    (void)Send(QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(u"Ann\0"));
    SetText(u"0123456789abcdefghij");
  }
  // Adds an editable region over start..start+length. A null user makes it a region for everybody,
  // a name limits it to that user.
  LRESULT Region(int32_t start, int32_t length, const char16_t* user) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = 1;
    info.start = start;
    info.length = length;
    info.user_value = start + 1;  // keeps neighbours apart
    info.name = const_cast<WCHAR*>(user);
    return Send(QDM_ADDRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info));
  }
  void Protect(WPARAM permissions = 0x081F) {
    // The operations go first, because this message is refused once the document is protected.
    // 0x0800 in the word is what permits form filling.
    ASSERT_EQ(1, Send(QDM_SETALLOWEDOPERATIONS, permissions, 0));
    ASSERT_EQ(1, Send(QDM_SETPROTECTION, 0x0008, 0));
  }
  // A typed key as the keyboard delivers it.
  void Key(char16_t c) {
    (void)Send(WM_CHAR, c, 0);
    QdTestPump();
  }
};

TEST_F(ProtectionRegionsTest, TypingNeedsARegionOfTheUser) {
  ASSERT_EQ(1 << 16 | 1, Region(2, 3, u"Bob"));
  ASSERT_EQ(1 << 16 | 1, Region(10, 4, nullptr));
  Protect();
  struct Case {
    int32_t caret, anchor;
    bool typed;
  };
  // The cases build on each other, since accepted keys stay in the text. The key at 11 makes the
  // region 10..15 and the one at 14 makes it 10..16, so the selection 12..19 reaches beyond it.
  const Case cases[] = {
      {0, 0, false},    // no region
      {3, 3, false},    // Bob's region
      {11, 11, true},   // everybody's region
      {14, 14, true},   // at its end (end inclusive)
      {12, 19, false},  // a selection leaving it (the region grew to 10..16)
  };
  for (const Case& c : cases) {
    const std::u16string before = Document();
    Select(c.caret, c.anchor);
    Key(u'Q');
    EXPECT_EQ(c.typed, Document() != before) << c.caret << ".." << c.anchor;
  }
  (void)Send(QDM_SETUSERNAMES, 2, reinterpret_cast<LPARAM>(u"Ann\0Bob\0"));
  // Taken again, because the loop has changed the text. Bob's region is still at 2..5, as the
  // typing was all behind it.
  const std::u16string before = Document();
  PlaceCaret(3);
  Key(u'R');
  EXPECT_NE(before, Document()) << "a name the user acts under";
}

TEST_F(ProtectionRegionsTest, BackspaceAndDeleteKeepToTheRegion) {
  ASSERT_EQ(1 << 16 | 1, Region(5, 5, nullptr));  // 5..10
  Protect();
  struct Case {
    int32_t caret;
    bool backspace;
    bool deleted;
  };
  // The refused cases come first and leave the region at 5..10. Delete at 9 then takes "9", and
  // Backspace at 6 takes "5", which leaves "01234678ab" at the front.
  const Case cases[] = {
      {5, true, false},    // the character before the region
      {10, false, false},  // the character behind it
      {9, false, true},    // its last character
      {6, true, true},     // its first
  };
  for (const Case& c : cases) {
    const std::u16string before = Document();
    PlaceCaret(c.caret);
    // Backspace arrives as a character, while Delete has none and is sent as a key press.
    if (c.backspace) {
      Key(u'\b');
    } else {
      (void)Send(WM_KEYDOWN, VK_DELETE, 0);
      QdTestPump();
    }
    EXPECT_EQ(c.deleted, Document() != before) << c.caret << (c.backspace ? " Backspace" : " Delete");
  }
  EXPECT_EQ(u"01234678ab", Document().substr(0, 10));
}

TEST_F(ProtectionRegionsTest, FormFieldsTakeTypingWithFormFilling) {
  // The field takes up 5..8, so caret 6 is inside it and caret 1 is outside. No region is added
  // here, so the field alone allows the typing.
  PlaceCaret(5);
  InsertFieldRequest request{};
  request.size = sizeof(request);
  request.text = u"abc";
  request.type = QDFT_TEXTFORMFIELD;
  ASSERT_NE(0, Send(QDM_INSERTTYPEDFIELD, 0, reinterpret_cast<LPARAM>(&request)));
  Protect();
  PlaceCaret(6);
  std::u16string before = Document();
  Key(u'Z');
  EXPECT_NE(before, Document()) << "typing in the text form field";
  PlaceCaret(1);
  before = Document();
  Key(u'Z');
  EXPECT_EQ(before, Document()) << "outside it nothing is editable";
  // 0x8000 lifts the protection. Without this step Protect would fail on setting the operations.
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 0x8000, 0));
  Protect(0x001F);
  PlaceCaret(6);
  before = Document();
  Key(u'Z');
  EXPECT_EQ(before, Document()) << "without form filling";
}

TEST_F(ProtectionRegionsTest, PermissionWordAndProtectionMessages) {
  EXPECT_EQ(0x0F0F, Send(QDM_GETEDITPERMISSIONS, 1, 0)) << "unprotected";
  // Parameter 0 reads the stored operations, whatever the caret or protection; parameter 1 reads
  // what is permitted at the moment.
  EXPECT_EQ(0x081F, Send(QDM_GETEDITPERMISSIONS, 0, 0));
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 0x0001, 0));
  EXPECT_EQ(0x0018, Send(QDM_GETEDITPERMISSIONS, 1, 0)) << "read-only";
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 0x8000, 0));
  ASSERT_EQ(1 << 16 | 1, Region(10, 4, nullptr));
  Protect();
  EXPECT_EQ(0, Send(QDM_SETALLOWEDOPERATIONS, 0x001F, 0)) << "refused while protected";
  PlaceCaret(1);
  EXPECT_EQ(0x0010, Send(QDM_GETEDITPERMISSIONS, 1, 0) & 0x0010) << "no editing here";
  PlaceCaret(11);
  const LRESULT inside = Send(QDM_GETEDITPERMISSIONS, 1, 0);
  EXPECT_EQ(0, inside & 0x0010);
  EXPECT_EQ(0x0100, inside & 0x0100);
  EXPECT_EQ(0x0004, inside & 0x0004) << "copying";
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 0x8000, 0));
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 0x0018, reinterpret_cast<LPARAM>(u"secret")));
  EXPECT_EQ(0, Send(QDM_SETPROTECTION, 0x0001, 0)) << "a password-protected document stays";
  // Protecting may have logged notices of its own. From here the failed attempt must add none and
  // the successful one exactly one.
  Log().events.clear();
  EXPECT_EQ(0, Send(QDM_SETPROTECTION, 0x8000, reinterpret_cast<LPARAM>(u"wrong")));
  EXPECT_EQ(0, Notices(QDN_PROTECTIONCHANGED));
  EXPECT_EQ(1, Send(QDM_SETPROTECTION, 0x8000, reinterpret_cast<LPARAM>(u"secret")));
  EXPECT_EQ(1, Notices(QDN_PROTECTIONCHANGED));
}

}  // namespace
}  // namespace qdtest
