// Tracked changes as a host sees them: typing and deleting with tracking on for the user
// "Ann", accepting and rejecting changes, and the notices that tell about them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "edit/typing_fixture.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "fields/tracked_changes.h"
#include "tables/cell_record.h"
#include "qdwin/windows.h"
#include "support/tracked_change_walk.h"

namespace qdtest {
namespace {

// The span is half-open with 0-based positions. Equality is defaulted so that whole lists can be
// compared at once. Neither the id nor the author is held, so two users' insertions differ here
// only by their place in the list.
struct Change {
  int32_t start, end;
  uint16_t kind;  // flags & 0xF000
  bool operator==(const Change&) const = default;
};

// Found by argument-dependent lookup when gtest prints a failed comparison, so the message shows
// spans and kinds instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Change& c) {
  return out << "[" << c.start << "," << c.end << ") " << std::hex << c.kind;
}

class TrackedChangesTest : public TypingTest {
 protected:
  void SetUp() override {
    TypingTest::SetUp();
    // The explicit length keeps the zero inside the string. Together with the terminator that
    // c_str() supplies, the list then ends in two zeros, which closes a list of zero-terminated
    // names.
    Users(std::u16string(u"Ann\0", 4));
  }
  void Users(const std::u16string& names) {
    (void)Send(QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(names.c_str()));
  }
  // On and off are two separate bits, 0x40 and 0x400, so switching tracking off means sending the
  // second one, not leaving out the first.
  void Tracking(bool on) { (void)Send(QDM_SETBEHAVIOROPTIONS, 0, on ? 0x40 : 0x400); }
  template <class Visit>
  void ForEachChange(Visit visit) {
    qdtest::ForEachTrackedChange(editor_, visit);
  }
  // Lists the changes in the order of the walk. A record with start 2 and length 2 becomes [2,4).
  // In the kinds compared below, 0x1000 is an insertion and 0x2000 a marked deletion.
  std::vector<Change> Changes() {
    std::vector<Change> changes;
    ForEachChange([&](const RangeFieldInfo& info) {
      const int32_t start = info.start;
      const int32_t length = info.length;
      changes.push_back({start, start + length, static_cast<uint16_t>(info.flags & 0xF000)});
    });
    return changes;
  }
  std::vector<uint16_t> ChangeIds() {
    std::vector<uint16_t> ids;
    ForEachChange([&](const RangeFieldInfo& info) {
      // push_back takes its argument by reference, which must not bind to a possibly misaligned
      // member, hence the local copy.
      const uint16_t id = info.id;  // the record is packed
      ids.push_back(id);
    });
    return ids;
  }
  // A nonzero accept takes the change over and 0 rejects it; the id picks the change. The answer
  // is 1 when it was done and 0 when no change was found, with the reason left in the error.
  LRESULT Accept(WPARAM accept, uint16_t id) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = 2;
    info.id = id;
    return Send(QDM_ACCEPTCHANGE, accept, reinterpret_cast<LPARAM>(&info));
  }
  void PressDelete() { (void)Send(WM_KEYDOWN, VK_DELETE, 0); }
  // Squeezes three fields of the error into 16 bits: bits 0-5 stay, bits 8-13 move to 6-11 and
  // bits 24-27 to 12-15. An error with 0x0A in its top byte, 1 in the second lowest and 0x13 in
  // the lowest becomes 0xA053.
  DWORD LastError() {
    const DWORD e = TakeError();
    return (e & 0x3F) | ((e >> 8) & 0x3F) << 6 | ((e >> 24) & 0xF) << 12;
  }
};

TEST_F(TrackedChangesTest, TypedTextBecomesTheUsersInsertion) {
  SetText(u"abcdef");
  Tracking(true);
  PlaceCaret(2);
  Type(u"X");
  Type(u"Y");
  EXPECT_EQ(u"abXYcdef", Document().substr(0, 8));
  EXPECT_EQ((std::vector<Change>{{2, 4, 0x1000}}), Changes()) << "consecutive typing merges";
  // Two keystrokes give one notice, because the second grows the change that the first created.
  EXPECT_EQ(1, Notices(QDN_TRACKEDCHANGECREATED));
  Tracking(false);
  // Position 3 lies between X and Y. The untracked Z cuts [2,4) in two: X keeps [2,3) and Y moves
  // on to [4,5).
  PlaceCaret(3);
  Type(u"Z");
  EXPECT_EQ((std::vector<Change>{{2, 3, 0x1000}, {4, 5, 0x1000}}), Changes())
      << "text typed with tracking off stays outside the change";
}

TEST_F(TrackedChangesTest, DeleteRemovesOwnInsertionsAndMarksOthers) {
  SetText(u"abcdef");
  Tracking(true);
  PlaceCaret(1);
  Type(u"A");  // Ann's insertion at 1
  Users(std::u16string(u"Bob\0", 4));
  PlaceCaret(4);
  Type(u"B");  // Bob's insertion at 4
  Users(std::u16string(u"Ann\0", 4));
  EXPECT_EQ(u"aAbcBdef", Document().substr(0, 8));
  // The character at 1 is Ann's own insertion, so no deletion is recorded for it. Bob's change
  // just moves from [4,5) to [3,4).
  PlaceCaret(1);
  PressDelete();
  EXPECT_EQ(u"abcBdef", Document().substr(0, 7)) << "Ann's own insertion goes for real";
  EXPECT_EQ((std::vector<Change>{{3, 4, 0x1000}}), Changes());
  PlaceCaret(3);
  PressDelete();
  EXPECT_EQ(u"abcBdef", Document().substr(0, 7)) << "Bob's insertion is marked deleted";
  // The marked character stays in the text, so the caret has to step over it; otherwise the next
  // press would meet the same character again.
  EXPECT_EQ(4, Caret());
  // Both changes cover the same character: Bob's insertion stays on record beneath Ann's deletion.
  EXPECT_EQ((std::vector<Change>{{3, 4, 0x1000}, {3, 4, 0x2000}}), Changes());
  const std::vector<Change> before = Changes();
  PlaceCaret(3);
  PressDelete();
  EXPECT_EQ(before, Changes()) << "Ann's deletion is already marked";
  EXPECT_EQ(u"abcBdef", Document().substr(0, 7));
}

TEST_F(TrackedChangesTest, TypingInsideAnotherAuthorsInsertionSplitsIt) {
  SetText(u"abcdef");
  Tracking(true);
  Users(std::u16string(u"Bob\0", 4));
  PlaceCaret(1);
  Type(u"1234");
  Users(std::u16string(u"Ann\0", 4));
  PlaceCaret(3);
  Type(u"x");
  EXPECT_EQ(u"a12x34bcdef", Document().substr(0, 11));
  // Bob's [1,5) is cut at 3. His first half keeps [1,3), Ann's x takes [3,4), and his second half
  // shifts by one to [4,6).
  EXPECT_EQ((std::vector<Change>{{1, 3, 0x1000}, {3, 4, 0x1000}, {4, 6, 0x1000}}), Changes());
}

// In a table an insertion cuts only a change that lies in one cell.
TEST_F(TrackedChangesTest, InATableOnlyAChangeInOneCellIsCut) {
  SetText(u"");
  ASSERT_NE(0, Send(QDM_INSERTTABLE, 0, 1 | 2 << 16));
  Tracking(true);
  Users(std::u16string(u"Bob\0", 4));
  PlaceCaret(0);
  Type(u"1234");
  Users(std::u16string(u"Ann\0", 4));
  PlaceCaret(2);
  Type(u"x");
  EXPECT_EQ((std::vector<Change>{{0, 2, 0x1000}, {2, 3, 0x1000}, {3, 5, 0x1000}}), Changes());
  // The rest works on the block itself, where cell positions are 1-based. The first cell now holds
  // the five characters 12x34, so a span from 1 to 4 stays inside it, while one that runs past the
  // first character of the second cell does not.
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    const qd::CTextBlock* block = instance->first_block;
    ASSERT_GE(block->cell_count(), 2);
    const int second_cell = block->cells[1].first;  // 1-based: the second cell's first character
    qd::RangeFieldEntry across{};
    across.start = 1;
    across.end = second_cell + 1;
    qd::RangeFieldEntry inside{};
    inside.start = 1;
    inside.end = 4;
    EXPECT_FALSE(qd::IsTrackedChangeWithinOneCell(instance, across, block, 2));
    EXPECT_TRUE(qd::IsTrackedChangeWithinOneCell(instance, inside, block, 2));
    // Whole-cell highlights: the first cell's text and end mark lie in 0..mark.
    const int32_t mark = block->cells[0].last - 1;
    // The whole cell must be covered. Starting one character later or ending one earlier, before
    // the end mark, already makes the answer false.
    EXPECT_TRUE(qd::IsCellInRange(instance, block, 1, 0, mark));
    EXPECT_FALSE(qd::IsCellInRange(instance, block, 1, 1, mark));
    EXPECT_FALSE(qd::IsCellInRange(instance, block, 1, 0, mark - 1));
  });
}

TEST_F(TrackedChangesTest, AcceptingAndRejecting) {
  SetText(u"abcdef");
  Tracking(true);
  PlaceCaret(1);
  Type(u"XY");  // insertion id 1 at [1,3)
  // Drops the notices that the typing caused, so the counts below belong to the acceptance alone.
  Log().events.clear();
  EXPECT_EQ(1, Accept(1, 1));
  EXPECT_EQ(u"aXYbcdef", Document().substr(0, 8)) << "an accepted insertion keeps its text";
  EXPECT_EQ(1, Notices(QDN_TRACKEDCHANGEDELETED));
  EXPECT_EQ(1, Notices(QDN_CONTENTCHANGED));
  EXPECT_TRUE(Changes().empty());
  PlaceCaret(0);
  Type(u"Q");  // a new insertion at [0,1)
  ASSERT_EQ((std::vector<Change>{{0, 1, 0x1000}}), Changes());
  // Id 1 is in use again: accepting the first change emptied the list, and the new insertion got
  // the same number.
  EXPECT_EQ(1, Accept(0, 1));
  EXPECT_EQ(u"aXYbcdef", Document().substr(0, 8)) << "a rejected insertion goes with its text";
  // Covers just the "b" at 3. It is original text, not an insertion of Ann's, so clearing it marks
  // it instead of removing it.
  Select(4, 3);
  (void)Send(WM_CLEAR, 0);
  EXPECT_EQ(u"aXYbcdef", Document().substr(0, 8)) << "the deletion is only marked";
  ASSERT_EQ((std::vector<Change>{{3, 4, 0x2000}}), Changes());
  EXPECT_EQ(1, Accept(1, 1));
  EXPECT_EQ(u"aXYcdef", Document().substr(0, 7)) << "an accepted deletion deletes";
  EXPECT_TRUE(Changes().empty());
  (void)TakeError();
  EXPECT_EQ(0, Accept(1, 1));
  EXPECT_EQ(0xA053u, LastError()) << "an empty list";
  // The list needs one change here; with none in it, the answer would be the empty-list error
  // again, whatever the id.
  PlaceCaret(0);
  Type(u"W");
  EXPECT_EQ(0, Accept(1, 9));
  EXPECT_EQ(0xA054u, LastError()) << "no such change";
}

TEST_F(TrackedChangesTest, ACopyTakesTheTextWithEveryChangeAccepted) {
  SetText(u"abcdef");
  Tracking(true);
  PlaceCaret(2);
  Type(u"X");  // an insertion at 2
  Users(std::u16string(u"Bob\0", 4));
  PlaceCaret(5);
  PressDelete();  // "e" marked deleted
  ASSERT_EQ(2u, Changes().size());
  Select(7, 0);
  (void)Send(WM_COPY, 0, 0);
  EXPECT_EQ(0u, LastError());
  EXPECT_EQ(u"abXcdef", Document().substr(0, 7)) << "the copy leaves the document as it was";
  EXPECT_EQ(2u, Changes().size());
  // With tracking on, the paste could itself be recorded as an insertion, and the last check could
  // not tell that from a change carried over by the copy.
  Tracking(false);
  SetText(u"");
  (void)Send(WM_PASTE, 0, 0);
  EXPECT_EQ(u"abXcdf", Document().substr(0, 6)) << "inserted text stays, deleted text goes";
  EXPECT_TRUE(Changes().empty()) << "the pasted text carries no changes";
}

TEST_F(TrackedChangesTest, AResizedChangeIsReportedOnce) {
  SetText(u"abcdef");
  Tracking(true);
  PlaceCaret(1);
  Type(u"XY");
  Tracking(false);
  Log().events.clear();
  // Takes the Y at 2 for real, since tracking is off, and shrinks [1,3) to [1,2).
  Select(3, 2);
  (void)Send(WM_CLEAR, 0);  // cuts the change's last character
  EXPECT_EQ(std::vector<Change>({{1, 2, 0x1000}}), Changes());
  EXPECT_EQ(1, Notices(QDN_TRACKEDCHANGECHANGED));
  Log().events.clear();
  PlaceCaret(5);
  Type(u"z");
  EXPECT_EQ(0, Notices(QDN_TRACKEDCHANGECHANGED)) << "the length did not change";
}

// Typing on at the end of one's own insertion grows it under its id; a pair of the user's
// insertions that a deletion brought together joins on the next keystroke, the later one
// reported gone.
TEST_F(TrackedChangesTest, TypingOnGrowsTheChangeAndJoinsNeighbours) {
  SetText(u"abcdefgh");
  Tracking(true);
  PlaceCaret(1);
  Type(u"AB");  // [1,3)
  PlaceCaret(7);
  Type(u"CD");  // [7,9)
  const std::vector<uint16_t> first_ids = ChangeIds();
  ASSERT_EQ(2u, first_ids.size());
  Log().events.clear();
  // The characters go in at the caret that "CD" left at 9, the end of the second insertion, so
  // both extend it.
  for (const char16_t c : std::u16string(u"EF")) (void)Send(WM_CHAR, c, 0);
  EXPECT_EQ((std::vector<Change>{{1, 3, 0x1000}, {7, 11, 0x1000}}), Changes());
  EXPECT_EQ(first_ids, ChangeIds()) << "the grown change keeps its id";
  EXPECT_EQ(0, Notices(QDN_TRACKEDCHANGECREATED));
  EXPECT_EQ(0, Notices(QDN_TRACKEDCHANGEDELETED));
  // With tracking off the text between them goes for real: the two touch but stay apart.
  Tracking(false);
  // Removes "bcde" at [3,7), which moves the second insertion from [7,11) to [3,7), right behind
  // the first. An untracked deletion does not join them.
  Select(7, 3);
  (void)Send(WM_CLEAR, 0);
  EXPECT_EQ(u"aABCDEFfgh", Document().substr(0, 10));
  EXPECT_EQ((std::vector<Change>{{1, 3, 0x1000}, {3, 7, 0x1000}}), Changes());
  Tracking(true);
  // Position 7 ends the second insertion. The G makes it [3,8), and joining it with [1,3) gives
  // [1,8) under the first one's id.
  PlaceCaret(7);
  Log().events.clear();
  (void)Send(WM_CHAR, u'G', 0);
  EXPECT_EQ((std::vector<Change>{{1, 8, 0x1000}}), Changes());
  EXPECT_EQ(std::vector<uint16_t>{first_ids[0]}, ChangeIds());
  EXPECT_EQ(1, Log().Count(WM_NOTIFY, QDN_TRACKEDCHANGEDELETED));
  EXPECT_EQ(0, Notices(QDN_TRACKEDCHANGECREATED));
  // Typed by another user at the same place: a change of its own.
  Users(std::u16string(u"Bob\0", 4));
  (void)Send(WM_CHAR, u'H', 0);
  EXPECT_EQ((std::vector<Change>{{1, 8, 0x1000}, {8, 9, 0x1000}}), Changes());
  // The log was last cleared before the G, so this one notice also confirms that G created
  // nothing.
  EXPECT_EQ(1, Notices(QDN_TRACKEDCHANGECREATED));
}

TEST_F(TrackedChangesTest, DeletingASelectionDropsTheUsersOwnInsertion) {
  SetText(u"abcdef");
  Tracking(true);
  PlaceCaret(2);
  Type(u"XY");  // Ann's insertion [2,4)
  // The selection is [1,6). X and Y vanish, and the "b" and "cd" around them, now adjacent, share
  // one deletion [1,4).
  Select(6, 1);  // "bXYcd"
  (void)Send(WM_CLEAR, 0);
  EXPECT_EQ(u"abcdef", Document().substr(0, 6)) << "the own insertion went, the rest stays";
  EXPECT_EQ((std::vector<Change>{{1, 4, 0x2000}}), Changes());
}

}  // namespace
}  // namespace qdtest
