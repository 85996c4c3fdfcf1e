// The range-field lists driven as a host drives them: adding with the overlap, nesting and
// merge rules, entries following edits, the caret notices, removal and reading back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "edit/typing_fixture.h"
#include "fields/range_field_list.h"
#include "fields/range_field_shift.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

// Drives the range-field lists through window messages and checks ranges, ids and notices after
// adding, editing, undoing and removing. Entries are passed as a RangeFieldInfo that serves both
// as request and as answer, so a fresh one is built for nearly each call. An add answers 1 in the
// low word when it made or extended an entry, with the kind of outcome in the high word. Ids,
// counts and ranges belong to one kind, so tests can use the same id in several lists. The helpers
// turn the host's log into lists of codes or values, so order can be compared directly.
class RangeFieldTest : public TypingTest {
 protected:
  static RangeFieldInfo Info(int kind, int32_t start, int32_t length, int32_t user = 0) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = static_cast<WORD>(kind);
    info.start = start;
    info.length = length;
    info.user_value = user;
    return info;
  }
  // On success the id and index of the new entry are written back into info. The overload below
  // drops them.
  LRESULT Add(RangeFieldInfo* info) { return Send(QDM_ADDRANGEFIELD, 0, reinterpret_cast<LPARAM>(info)); }
  LRESULT Add(int kind, int32_t start, int32_t length, int32_t user = 0) {
    RangeFieldInfo info = Info(kind, start, length, user);
    return Add(&info);
  }
  // The entry with the id as start and end (-1, -1 when there is none).
  std::pair<int32_t, int32_t> Range(int kind, uint16_t id) {
    // The lookup goes by id, and start and length are filled in by the answer. The pair holds the
    // end, not the length.
    RangeFieldInfo info = Info(kind, 0, 0);
    info.id = id;
    info.request_flags = 4;
    if (Send(QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info)) != 1) return {-1, -1};
    const int32_t start = info.start;
    const int32_t length = info.length;
    return {start, start + length};
  }
  LRESULT Count(int kind) { return Send(QDM_GETRANGEFIELDCOUNT, static_cast<WPARAM>(kind)); }
  // The values of the notifications with the code, in order.
  static std::vector<UINT> Values(UINT code) {
    std::vector<UINT> values;
    for (const HostEvent& e : Log().events) {
      if (e.message == WM_NOTIFY && e.code == code) values.push_back(e.record.value);
    }
    return values;
  }
  // The codes of the notifications among the given ones, in order.
  static std::vector<UINT> Order(std::vector<UINT> codes) {
    // Keeps the order of the log, not of the codes asked for. Notices with other codes are
    // skipped, so a test has to list each code it wants to rule out.
    std::vector<UINT> order;
    for (const HostEvent& e : Log().events) {
      if (e.message != WM_NOTIFY) continue;
      for (UINT c : codes) {
        if (e.code == c) order.push_back(c);
      }
    }
    return order;
  }
  // Takes over a block of 16-bit ids ended by 0, copies it and frees it. A null answer gives an
  // empty list.
  static std::vector<uint16_t> IdList(LRESULT answer) {
    std::vector<uint16_t> ids;
    auto* block = reinterpret_cast<uint16_t*>(answer);
    if (block == nullptr) return ids;
    for (int i = 0; block[i] != 0; ++i) ids.push_back(block[i]);
    GlobalFree(block);
    return ids;
  }
  // Each name in the string needs its own terminator, so callers build it with an explicit length.
  // c_str() adds the final one.
  void SetUsers(const std::u16string& names, WPARAM count) {
    (void)Send(QDM_SETUSERNAMES, count, reinterpret_cast<LPARAM>(names.c_str()));
  }
  static std::u16string Text40() { return std::u16string(40, u'x'); }
};

TEST_F(RangeFieldTest, AddingFollowsTheOverlapAndNestingRules) {
  SetText(Text40() + u"yy");
  ASSERT_EQ(1 << 16 | 1, Add(0, 10, 10, 1));
  ASSERT_EQ(1 << 16 | 1, Add(0, 30, 10, 2));
  struct Case {
    int32_t start, length;
    LRESULT answer;
  };
  // The list holds 10..20 and 30..40 in a text of 42 characters. Thus 15..25 and 15..30 both cross
  // the end at 20, and 38..48 runs past the text. 12..18 fits inside the first entry, and 20..30
  // fills the gap, as touching is no overlap.
  const Case cases[] = {
      {10, 10, 5 << 16},     // the same range exists
      {15, 10, 7 << 16},     // partial overlap
      {15, 15, 7 << 16},     // inside the first, ends where the second starts
      {-1, 5, 4 << 16},      // start below 0
      {5, -3, 4 << 16},      // negative length
      {38, 10, 4 << 16},     // past the end
      {12, 6, 1 << 16 | 1},  // nested
      {20, 10, 1 << 16 | 1}, // between both, touching them
  };
  int user = 10;
  for (const Case& c : cases) {
    EXPECT_EQ(c.answer, Add(0, c.start, c.length, ++user)) << c.start << "+" << c.length;
  }
  EXPECT_EQ(4, Count(0));
  PlaceCaret(3);
  EXPECT_EQ(2 << 16, Add(0, 0, 0, 99)) << "length 0 without a selection";
  // These kinds cannot be added by this message. The answer is a plain 0, without a reason in the
  // high word.
  for (int kind : {2, 4, 6}) EXPECT_EQ(0, Add(kind, 1, 2)) << kind;
  EXPECT_EQ(4, Count(0));
  // Two entries from the setup and two from the table; the refused ones send no notice.
  EXPECT_EQ(4, Notices(QDN_MARKEDRANGECREATED));
}

TEST_F(RangeFieldTest, TouchingRegionsOfOneUserMerge) {
  SetText(u"abcdefghijkl");
  RangeFieldInfo first = Info(1, 0, 5);
  ASSERT_EQ(1 << 16 | 1, Add(&first));
  // The unary plus hands the macro a copy of the value instead of a reference to the struct's
  // field.
  EXPECT_EQ(1, +first.id);
  EXPECT_EQ(1u, +first.index);
  // Starts where the first region ends and has the same user value and no name, so the first is
  // extended to 0..9 instead of a second being made.
  RangeFieldInfo second = Info(1, 5, 4);
  EXPECT_EQ(8 << 16 | 1, Add(&second));
  EXPECT_EQ(0, +second.id) << "nothing written back";
  EXPECT_EQ(1, Count(1));
  EXPECT_EQ(1, Notices(QDN_REGIONCREATED));
  EXPECT_EQ(std::make_pair(0, 9), Range(1, 1));
}

TEST_F(RangeFieldTest, RequestedIdsAndReusedIds) {
  SetText(Text40());
  // Gives ids 1, 2 and 3 at 0..5, 10..15 and 20..25, each with its own user value.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(1 << 16 | 1, Add(0, 10 * i, 5, i + 1));
  RangeFieldInfo info = Info(0, 0, 0);
  info.id = 1;
  ASSERT_EQ(1, Send(QDM_REMOVERANGEFIELD, 0, reinterpret_cast<LPARAM>(&info)));
  RangeFieldInfo again = Info(0, 35, 2, 9);
  ASSERT_EQ(1 << 16 | 1, Add(&again));
  EXPECT_EQ(1, +again.id) << "the lowest free id";
  RangeFieldInfo taken = Info(0, 6, 2, 10);
  // Id 2 is still in use and 1 was just handed out again, so 4 is the lowest one free.
  taken.id = 2;
  ASSERT_EQ(1 << 16 | 1, Add(&taken));
  EXPECT_EQ(4, +taken.id) << "a requested id in use gives the lowest free one";
}

TEST_F(RangeFieldTest, InsertionsMoveStartsAndEndsByTheListRules) {
  SetText(u"0123456789abcdefghij");
  ASSERT_EQ(1 << 16 | 1, Add(0, 5, 5));
  ASSERT_EQ(1 << 16 | 1, Add(1, 5, 5));
  ASSERT_EQ(1 << 16 | 1, Add(3, 5, 0));
  // Three entries share offset 5: a marked range and a region over 5..10, and a target that is
  // just a point. Three typed characters push the first two to 8..13 and leave the target at 5.
  PlaceCaret(5);
  Type(u"abc");
  EXPECT_EQ(std::make_pair(8, 13), Range(0, 1)) << "text typed at a marked range's start goes before it";
  EXPECT_EQ(std::make_pair(8, 13), Range(1, 1));
  EXPECT_EQ(std::make_pair(5, 5), Range(3, 1)) << "a target keeps its place";
  PlaceCaret(13);
  Type(u"XYZ");
  EXPECT_EQ(std::make_pair(8, 13), Range(0, 1)) << "a marked range does not grow at its end";
  EXPECT_EQ(std::make_pair(8, 16), Range(1, 1)) << "an editable region does";
  // An edit that asks to go into the entry at its start.
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    // An insertion of 3 at offset 8, which is the marked range's start. With 0x0800 the start
    // stays at 8 and the end goes from 13 to 16; without it typing at the start moved both.
    ASSERT_EQ(qd::kOk, qd::ShiftRangeFieldsForEdit(instance->range_fields[0], instance, 3, 8, 0x0800));
    EXPECT_EQ(instance->range_fields[0]->entries[0].start, 8);
    EXPECT_EQ(instance->range_fields[0]->entries[0].end, 16);
  });
}

TEST_F(RangeFieldTest, DeletionsClipRemoveAndMoveEntries) {
  SetText(Text40());
  ASSERT_EQ(1 << 16 | 1, Add(5, 5, 5));
  ASSERT_EQ(1 << 16 | 1, Add(3, 7, 0));
  ASSERT_EQ(1 << 16 | 1, Add(3, 20, 0));
  // Removes 8..12. The comment at 5..10 keeps 5..8, the target at 7 lies before the cut, and the
  // one at 20 moves back by four to 16.
  Select(12, 8);
  Send(WM_CLEAR, 0);
  EXPECT_EQ(std::make_pair(5, 8), Range(5, 1)) << "the comment loses the deleted part";
  EXPECT_EQ(std::make_pair(7, 7), Range(3, 1)) << "a target stays when the next character goes";
  EXPECT_EQ(std::make_pair(16, 16), Range(3, 2));
  // Removes just the character at 6, directly in front of the target at 7.
  Select(7, 6);
  Send(WM_CLEAR, 0);
  EXPECT_EQ(std::make_pair(-1, -1), Range(3, 1)) << "a target goes with the character before it";
  EXPECT_EQ(std::vector<UINT>{1}, Values(QDN_TARGETDELETED));
  // By now the comment covers 5..7 and the second target is at 15, so both lie inside the cleared
  // span.
  Select(0, 20);
  Send(WM_CLEAR, 0);
  EXPECT_EQ(0, Count(5));
  EXPECT_EQ(std::vector<UINT>{1}, Values(QDN_COMMENTDELETED));
  EXPECT_EQ(0, Count(3)) << "the target inside the span went too";
}

TEST_F(RangeFieldTest, TypingOverARegionKeepsItOnTheTypedCharacter) {
  SetText(u"abcdefghij");
  ASSERT_EQ(1 << 16 | 1, Add(1, 3, 4));
  Select(7, 3);
  Type(u"Q");
  EXPECT_EQ(u"abcQhij", Document().substr(0, 7));
  // Removing the selection alone would leave the region empty at 3. The typed character goes into
  // it, so it ends as 3..4 and no deletion is reported.
  EXPECT_EQ(std::make_pair(3, 4), Range(1, 1));
  EXPECT_EQ(0, Notices(QDN_REGIONDELETED));
}

// A region whose whole text a typed key removed without typing anything in its place does not
// stay behind empty.
TEST_F(RangeFieldTest, ARegionEmptiedByTypingGoes) {
  SetText(u"abcdefghij");
  ASSERT_EQ(1 << 16 | 1, Add(1, 3, 4));
  // The same selection as in the test above, but Backspace puts nothing in its place, so the
  // region is removed and reported.
  Select(7, 3);
  (void)Send(WM_CHAR, VK_BACK, 1);
  EXPECT_EQ(u"abchij", Document().substr(0, 6));
  EXPECT_EQ(0, Count(1));
  EXPECT_EQ(1, Notices(QDN_REGIONDELETED));
}

TEST_F(RangeFieldTest, ClearingOverALockedTargetBeepsAndDeletesNothing) {
  SetText(u"abcdefghij");
  RangeFieldInfo target = Info(3, 5, 0);
  target.flags = 0x40;
  ASSERT_EQ(1 << 16 | 1, Add(&target));
  // Taken before the attempt, since just the increase counts.
  const UINT beeps = Beeps();
  Select(7, 3);
  Send(WM_CLEAR, 0);
  EXPECT_EQ(beeps + 1, Beeps());
  EXPECT_EQ(u"abcdefghij", Document().substr(0, 10));
  // The span 6..7 does not reach the locked target at 5, so the clear goes through and takes "g".
  Select(7, 6);
  Send(WM_CLEAR, 0);
  EXPECT_EQ(u"abcdefhij", Document().substr(0, 9)) << "the end is not in the span";
}

TEST_F(RangeFieldTest, NestedRegionsAtTheCaretComeOuterFirst) {
  SetText(u"abcdefghij");
  RangeFieldInfo outer = Info(1, 0, 10);
  outer.user_value = 1;
  ASSERT_EQ(1 << 16 | 1, Add(&outer));
  RangeFieldInfo inner = Info(1, 2, 3);
  inner.user_value = 2;
  ASSERT_EQ(1 << 16 | 1, Add(&inner));
  // Offset 3 is inside both 0..10 and 2..5, while 8 below is inside the outer region alone.
  PlaceCaret(3);
  EXPECT_EQ((std::vector<uint16_t>{1, 2}), IdList(Send(QDM_GETRANGEFIELDAT, 1, 0)));
  PlaceCaret(8);
  EXPECT_EQ((std::vector<uint16_t>{1}), IdList(Send(QDM_GETRANGEFIELDAT, 1, 0)));
  RangeFieldInfo read = Info(1, 0, 0);
  read.id = 2;
  ASSERT_EQ(1, Send(QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&read)));
  // Levels count from 1 at the outermost region, so a region inside one other is at level 2.
  EXPECT_EQ(2, +read.nesting_level);
  EXPECT_EQ(1, +read.innermost);
}

TEST_F(RangeFieldTest, RemovingACommentWithRepliesRemovesTheRepliesFirst) {
  // The user has to be set before the comment and replies are added, as they are given no author
  // of their own.
  SetUsers(std::u16string(u"Ann\0", 4), 1);
  SetText(u"abcdefghij");
  RangeFieldInfo comment = Info(5, 0, 5);
  comment.second = const_cast<WCHAR*>(u"c");
  ASSERT_EQ(1 << 16 | 1, Add(&comment));
  for (const char16_t* text : {u"r1", u"r2"}) {
    // A reply names its parent and may have length 0, which is refused for a marked range when
    // nothing is selected.
    RangeFieldInfo reply = Info(5, 0, 0);
    reply.parent_id = comment.id;
    reply.second = const_cast<WCHAR*>(text);
    ASSERT_EQ(1 << 16 | 1, Add(&reply));
  }
  RangeFieldInfo read = Info(5, 0, 0);
  read.id = 3;
  ASSERT_EQ(1, Send(QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(+comment.id, +read.parent_id);
  // The strings in the answer belong to the caller, so the author is freed with SysFreeString
  // after the comparison.
  WCHAR* author = read.name;
  EXPECT_EQ(u"Ann", std::u16string(author)) << "the current user is the author";
  SysFreeString(author);
  EXPECT_EQ((std::vector<uint16_t>{2, 3}),
            IdList(Send(QDM_GETNESTEDRANGEFIELDS, 0x200, reinterpret_cast<LPARAM>(&comment))));
  RangeFieldInfo key = Info(5, 0, 0);
  key.id = comment.id;
  ASSERT_EQ(1, Send(QDM_REMOVERANGEFIELD, 2, reinterpret_cast<LPARAM>(&key)));
  // The values are ids: the replies 2 and 3 are reported before comment 1, which they hang on.
  EXPECT_EQ((std::vector<UINT>{2, 3, 1}), Values(QDN_COMMENTDELETED));
  EXPECT_EQ(0, Count(5));
}

TEST_F(RangeFieldTest, CaretMovingBetweenMarkedRangesLeavesBeforeEntering) {
  SetText(u"abcdefghijkl");
  ASSERT_EQ(1 << 16 | 1, Add(0, 0, 5, 1));
  ASSERT_EQ(1 << 16 | 1, Add(0, 5, 5, 2));
  PlaceCaret(2);
  // Placing the caret at 2 has already reported entering the first range, and that must not be
  // counted below.
  Log().events.clear();
  PlaceCaret(7);
  EXPECT_EQ((std::vector<UINT>{QDN_MARKEDRANGELEFT, QDN_MARKEDRANGEENTERED}),
            Order({QDN_MARKEDRANGELEFT, QDN_MARKEDRANGEENTERED}));
  EXPECT_EQ(std::vector<UINT>{1}, Values(QDN_MARKEDRANGELEFT));
  EXPECT_EQ(std::vector<UINT>{2}, Values(QDN_MARKEDRANGEENTERED));
}

TEST_F(RangeFieldTest, ARemovedEntryIsReadableUntilTheMessageReturned) {
  SetText(u"abcdefghijkl");
  ASSERT_EQ(1 << 16 | 1, Add(0, 2, 5, 7));
  std::vector<std::pair<LRESULT, int32_t>> seen;
  // The handler runs while the remove message is still being processed, which is when the removed
  // entry can be read.
  Log().on_notify = [&](const NotificationRecord& record) -> LRESULT {
    if (record.code != QDN_MARKEDRANGEDELETED) return 0;
    // Start and length are filled with 99 so that zeros coming back are known to be written by the
    // message.
    RangeFieldInfo info = Info(0, 99, 99);
    info.id = static_cast<WORD>(record.value);
    const LRESULT found = Send(QDM_GETREMOVEDRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info));
    // Folds three checks into one number. It is 0 just when start and length are 0 and the user
    // value is still 7; a wrong user value adds 1000.
    seen.emplace_back(found, info.start + info.length + (info.user_value == 7 ? 0 : 1000));
    return 0;
  };
  RangeFieldInfo key = Info(0, 0, 0);
  // With id 0 the entry is found by its user value.
  key.user_value = 7;
  ASSERT_EQ(1, Send(QDM_REMOVERANGEFIELD, 0, reinterpret_cast<LPARAM>(&key)));
  // The handler refers to local variables, so it must be taken out before they go away.
  Log().on_notify = nullptr;
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(1, seen[0].first);
  EXPECT_EQ(0, seen[0].second) << "start 0 and length 0";
  RangeFieldInfo later = Info(0, 0, 0);
  later.id = 1;
  EXPECT_EQ(0, Send(QDM_GETREMOVEDRANGEFIELD, 0, reinterpret_cast<LPARAM>(&later)));
}

TEST_F(RangeFieldTest, SettingChangesAttributesButNeverTheRange) {
  SetText(u"abcdefghijkl");
  ASSERT_EQ(1 << 16 | 1, Add(0, 2, 5, 7));
  // Asks for 9..10, but the entry must stay at 2..7. Likewise the user value -1 below leaves the
  // stored 7 alone.
  RangeFieldInfo set = Info(0, 9, 1);
  set.id = 1;
  set.color = 0x123456;
  set.percent = 40;
  set.user_value = -1;
  set.second = const_cast<WCHAR*>(u"note");
  ASSERT_EQ(1, Send(QDM_SETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&set)));
  RangeFieldInfo read = Info(0, 0, 0);
  read.id = 1;
  read.request_flags = 1;
  ASSERT_EQ(1, Send(QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(2, +read.start);
  EXPECT_EQ(5, +read.length);
  EXPECT_EQ(0x123456u, +read.color);
  EXPECT_EQ(40, +read.percent);
  EXPECT_EQ(7, +read.user_value);
  WCHAR* second = read.second;
  // Stops the test on null, because building a string from a null pointer is undefined.
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(u"note", std::u16string(second));
  SysFreeString(second);
  RangeFieldInfo bad = Info(0, 0, 0);
  // The list has one entry, so index 5 names nothing; the message answers 0 and leaves an error.
  bad.index = 5;
  EXPECT_EQ(0, Send(QDM_SETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&bad)));
  EXPECT_NE(0u, TakeError());
  // Display value 0 is refused, while 2 is accepted and read back.
  EXPECT_EQ(0, Send(QDM_SETRANGEFIELDDISPLAY, 0, 0));
  EXPECT_EQ(1, Send(QDM_SETRANGEFIELDDISPLAY, 0, 2));
  EXPECT_EQ(2, Send(QDM_GETRANGEFIELDDISPLAY, 0, 0));
}

TEST_F(RangeFieldTest, AddingAndRemovingAreUndone) {
  SetText(u"abcdefghijkl");
  ASSERT_EQ(1 << 16 | 1, Add(0, 2, 5, 7));
  ASSERT_EQ(1, Count(0));
  (void)Send(QDM_UNDO, 0, 0);
  EXPECT_EQ(0, Count(0)) << "the addition undone";
  (void)Send(QDM_REDO, 0, 0);
  ASSERT_EQ(1, Count(0)) << "and done again";
  RangeFieldInfo key = Info(0, 0, 0);
  key.user_value = 7;
  ASSERT_EQ(1, Send(QDM_REMOVERANGEFIELD, 0, reinterpret_cast<LPARAM>(&key)));
  EXPECT_EQ(0, Count(0));
  (void)Send(QDM_UNDO, 0, 0);
  ASSERT_EQ(1, Count(0)) << "the removal undone";
  RangeFieldInfo read = Info(0, 0, 0);
  // Looking the entry up by user value shows that undo brought back its attributes along with its
  // range 2..7.
  read.user_value = 7;
  ASSERT_EQ(1, Send(QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(2, +read.start);
  EXPECT_EQ(5, +read.length);
  EXPECT_EQ(u"abcdefghijkl", Document().substr(0, 12));
}

}  // namespace
}  // namespace qdtest
