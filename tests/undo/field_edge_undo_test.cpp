// Typing at a text field's edge: the record remembers on which side of the edge the typing
// run stood, and redo types on that side again.
#include <gtest/gtest.h>

#include <cstdint>

#include "store/char_run.h"
#include "undo_fixture.h"

namespace qdtest {
namespace {

class FieldEdgeUndoTest : public UndoTest {
 protected:
  // "ab" + field 5 (flag 0x10) over "XY" + "cd".
  void SetUp() override {
    UndoTest::SetUp();
    SetText(u"abXYcd\n");
    Select(4, 2);
    ASSERT_EQ(2, Send(QDM_SETFONTATTRIBUTES, 0x4, 0));
    WithInstance(editor_, [](qd::CEditorInstance* instance) {
      qd::CTextBlock* block = instance->first_block;
      ASSERT_EQ(3, block->run_count());
      block->Run(2).field_id = 5;
      block->Run(2).field_flags = 0x10;
      instance->field_count = 1;
    });
    (void)Send(QDM_CLEARUNDO, 0, 0);
  }
  // The field id of the run holding the 1-based position.
  uint16_t FieldAt(int position) {
    uint16_t id = 0xFFFF;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* block = instance->first_block;
      for (uint16_t k = 1; k <= block->run_count(); ++k) {
        const qd::CharRun& run = block->Run(k);
        if (run.length > 0 && position >= run.start && position <= qd::RunLast(run)) id = run.field_id;
      }
    });
    return id;
  }
  uint16_t FlagsAt(uint32_t i) {
    uint16_t flags = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::UndoRecords records(instance->undo_list);
      flags = records[i].flags;
    });
    return flags;
  }
};

// Deleting the first character behind the field leaves the typing run outside it; a
// letter typed there stays outside, and so does its redo after an undo that put back an
// image without that typing run (there the caret alone would type into the field).
TEST_F(FieldEdgeUndoTest, RedoTypesOnTheSideOfTheEdgeTheTypingStood) {
  PlaceCaret(4);
  ASSERT_EQ(2, Send(WM_CLEAR, 1, 0));
  ASSERT_EQ(u"abXYd\n", Document());
  // The letter's record takes a snapshot of its own, so its undo replays nothing.
  (void)Send(QDM_UNDOGROUP, QDUG_SUSPEND | QDUG_RESUME, 0);
  Key(u'z');
  ASSERT_EQ(u"abXYzd\n", Document());
  EXPECT_EQ(0, FieldAt(5)) << "typed outside the field";
  EXPECT_EQ(qd::kRecordEdgeTypingOut, FlagsAt(1) & qd::kRecordFieldEdgeBits);
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(u"abXYd\n", Document());
  EXPECT_EQ(1, Redo());
  ASSERT_EQ(u"abXYzd\n", Document());
  EXPECT_EQ(0, FieldAt(5)) << "redone outside the field";
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(u"abXYcd\n", Document());
}

// Typing at the field's end without a typing run goes into the field; the record says so
// (0x400) and typing there is not joined to an earlier record.
TEST_F(FieldEdgeUndoTest, TypingAtTheFieldsEndIsARecordOfItsOwn) {
  PlaceCaret(1);
  Key(u'q');
  PlaceCaret(5);
  Key(u'z');
  ASSERT_EQ(u"aqbXYzcd\n", Document());
  EXPECT_EQ(5, FieldAt(6));
  EXPECT_EQ(std::make_pair(2, 2), ListState());
  EXPECT_EQ(qd::kRecordEdgeSelected, FlagsAt(1) & qd::kRecordFieldEdgeBits);
  EXPECT_EQ(0, FlagsAt(0) & qd::kRecordFieldEdgeBits);
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(1, Redo());
  EXPECT_EQ(5, FieldAt(6));
}

}  // namespace
}  // namespace qdtest
