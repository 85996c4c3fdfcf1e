// Objects in text while changes are tracked: a move leaves a copy marked deleted where the
// object was, and an object in deleted text refuses the user's moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects_fixture.h"
#include "qdwin/test_user.h"
#include "support/tracked_change_walk.h"

namespace objects_test {
namespace {

// A tracked change as a half-open range of text positions. In these tests kind 0x2000 is found on
// the text marked deleted and 0x1000 on the object at its new place.
struct Change {
  int32_t start, end;
  uint16_t kind;  // flags & 0xF000
  bool operator==(const Change&) const = default;
};

// Lets gtest show a range in readable form when a comparison fails, such as [2,3) 2000.
std::ostream& operator<<(std::ostream& out, const Change& c) {
  return out << "[" << c.start << "," << c.end << ") " << std::hex << c.kind;
}

class TrackedMove : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // The length of 4 keeps the terminator inside the string, and c_str() adds another, so the
    // name is followed by two zero characters.
    const std::u16string ann(u"Ann\0", 4);
    Send(QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(ann.c_str()));
  }
  // Tracking has one bit to switch it on and a different one to switch it off; sending 0 would ask
  // for neither.
  void Tracking(bool on) { (void)Send(QDM_SETBEHAVIOROPTIONS, 0, on ? 0x40 : 0x400); }
  std::vector<Change> Changes() {
    std::vector<Change> changes;
    qdtest::ForEachTrackedChange(editor_, [&](const RangeFieldInfo& info) {
      const int32_t start = info.start;
      const int32_t length = info.length;
      // The fields give start and length. They are turned into start and end here, and the flags
      // are cut down to the bits that tell the kind.
      changes.push_back({start, start + length, static_cast<uint16_t>(info.flags & 0xF000)});
    });
    return changes;
  }
  // An image standing as the character at `position`.
  uint16_t InlineObject(int32_t position) {
    // The image goes in at the caret, so the caret has to be set first. The result is 0 if the
    // insertion fails.
    Select(position, position);
    return static_cast<uint16_t>(InsertPng(20, 10, "tracked_move_test.png"));
  }
  // A rectangle whose corner stands on the first line at position 4 of the text without the
  // object.
  RECT AtFour() {
    // Starting 60 above the baseline keeps the corner within the first line. The x of 500 depends
    // on the font's widths: it has to fall nearest the gap behind "abcd".
    const int32_t y = Baseline(1) - 60;
    return RECT{500, y, 800, y + 200};
  }
  LRESULT Move(uint16_t id, RECT rect) { return Send(QDM_MOVEOBJECT, id, reinterpret_cast<LPARAM>(&rect)); }
};

TEST_F(TrackedMove, AMovedObjectLeavesADeletedCopyWhereItWas) {
  Type(u"abcdef");
  const uint16_t id = InlineObject(2);
  ASSERT_NE(id, 0) << std::hex << TakeError();
  ASSERT_EQ(RawText(), u"ab\x01" u"cdef");
  Tracking(true);
  EXPECT_EQ(Move(id, AtFour()), 2) << std::hex << TakeError();
  EXPECT_EQ(RawText(), u"ab\x01" u"cd\x01" u"ef") << "the copy stays at the old place";
  // The copy keeps position 2. The moved object goes behind "cd", and since the copy still takes
  // up one position, it stands at 2 + 1 + 2 = 5.
  EXPECT_EQ(Changes(), (std::vector<Change>{{2, 3, 0x2000}, {5, 6, 0x1000}}));
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, id), QDOBJ_IMAGE);
}

TEST_F(TrackedMove, WithoutTrackingNothingStaysBehind) {
  Type(u"abcdef");
  const uint16_t id = InlineObject(2);
  ASSERT_NE(id, 0);
  EXPECT_EQ(Move(id, AtFour()), 2);
  EXPECT_EQ(RawText(), u"abcd\x01" u"ef");
  EXPECT_TRUE(Changes().empty());
}

TEST_F(TrackedMove, AnObjectInDeletedTextRefusesTheUsersMove) {
  Type(u"abcdef");
  const uint16_t id = InlineObject(2);
  ASSERT_NE(id, 0);
  Tracking(true);
  // Selects the one character from 2 to 3, the object, with the caret end in front of it.
  Select(3, 2);
  Type(u"\b");  // the object's character is marked deleted, not removed
  ASSERT_EQ(RawText(), u"ab\x01" u"cdef");
  ASSERT_EQ(Changes(), (std::vector<Change>{{2, 3, 0x2000}}));
  HWND window = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, id));
  ASSERT_NE(window, nullptr);
  const unsigned boxes = QdTestMessageBoxCount();
  // Plays the notice an object window sends its parent after the user has moved it: control id in
  // the low word, notice in the high word, window in lParam. This is the user's route, unlike
  // QDM_MOVEOBJECT in the other tests.
  Send(WM_COMMAND, MAKEWPARAM(0x8010, QDON_MOVED), reinterpret_cast<LPARAM>(window));
  EXPECT_EQ(QdTestMessageBoxCount(), boxes + 1) << "\"The object is marked as deleted.\"";
  EXPECT_EQ(RawText(), u"ab\x01" u"cdef");
}

TEST_F(TrackedMove, UnderProtectionAnObjectGoesOnlyIntoTheUsersText) {
  Type(u"abcdefgh");
  const uint16_t id = InlineObject(2);
  ASSERT_NE(id, 0);
  auto region = [&](int32_t start, int32_t length, const char16_t* user) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = 1;
    info.start = start;
    info.length = length;
    info.user_value = start + 1;  // keeps the two apart
    info.name = const_cast<WCHAR*>(user);
    return Send(QDM_ADDRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info));
  };
  // With the object at 2 the text is "ab", object, "cdefgh". This range of 4 covers a, b, the
  // object and c, and names no user.
  ASSERT_EQ(region(0, 4, nullptr), 1 << 16 | 1);  // holds the object
  // Covers "efgh", positions 5 to 8. The move aims between d and e, which is position 5 while the
  // object is still in front, so it lands where Bob's region starts.
  ASSERT_EQ(region(5, 4, u"Bob"), 1 << 16 | 1);
  ASSERT_EQ(Send(QDM_SETALLOWEDOPERATIONS, 0x081F, 0), 1);
  // Protection comes on last, after the typing, the insertion and the regions that the test needs
  // are in place.
  ASSERT_EQ(Send(QDM_SETPROTECTION, 0x0008, 0), 1);
  (void)Move(id, AtFour());
  EXPECT_EQ(RawText(), u"ab\x01" u"cdefgh") << "Bob's region is not Ann's to edit";
}

}  // namespace
}  // namespace objects_test
