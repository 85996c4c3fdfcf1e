// The undo record of an input method composition: one record of the composed text when it
// is committed, none when it is cancelled, and the deletion of a selection the composition
// replaced kept either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qdwin/test_imm.h"
#include "undo_fixture.h"

namespace qdtest {
namespace {

class ImeUndoTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    QdTestImeReset();
  }
  void TearDown() override {
    QdTestImeReset();
    UndoTest::TearDown();
  }
  void Compose(const std::u16string& text) {
    ASSERT_TRUE(QdTestImeSetComposition(editor_, text.c_str(), nullptr, -1));
  }
};

TEST_F(ImeUndoTest, ACommittedCompositionIsOneRecordOfTheComposedText) {
  SetText(u"Hello\n");
  PlaceCaret(5);
  const std::vector<uint8_t> before = Image();
  ASSERT_TRUE(QdTestImeStartComposition(editor_));
  Compose(u"n");
  Compose(u"nihon");
  EXPECT_EQ(0, Undo()) << "no undo while composing";
  ASSERT_TRUE(QdTestImeCommit(editor_, u"日本語"));
  ASSERT_EQ(u"Hello日本語\n", Document());
  EXPECT_EQ(std::make_pair(1, 1), ListState());
  EXPECT_EQ(std::make_pair(static_cast<uint32_t>(WM_CHAR), 1u), RecordAt(0));
  const std::vector<uint8_t> after = Image();
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(u"Hello\n", Document());
  EXPECT_EQ(before, Image());
  EXPECT_EQ(5, Caret());
  EXPECT_EQ(1, Redo());
  EXPECT_EQ(u"Hello日本語\n", Document());
  EXPECT_EQ(after, Image());
  ExpectWholeDocument();
}

TEST_F(ImeUndoTest, ACancelledCompositionLeavesNoRecord) {
  SetText(u"Hello\n");
  PlaceCaret(2);
  Key(u'x');
  ASSERT_EQ(std::make_pair(1, 1), ListState());
  const std::vector<uint8_t> before = Image();
  ASSERT_TRUE(QdTestImeStartComposition(editor_));
  Compose(u"k");
  Compose(u"kan");
  ASSERT_TRUE(QdTestImeCancel(editor_));
  EXPECT_EQ(before, Image());
  EXPECT_EQ(std::make_pair(1, 1), ListState()) << "the typing before stays, nothing is added";
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(u"Hello\n", Document());
}

// The start deletes the selection: committed, the record replaces it; cancelled, the record
// is that deletion, so the selected text can still come back.
TEST_F(ImeUndoTest, ASelectionReplacedByACompositionComesBack) {
  struct Case {
    const char16_t* result;  // null: cancelled
    const char16_t* composed;
    uint32_t replay;
    uint32_t kind;
  };
  const Case cases[] = {{u"XY", u"one XY three\n", WM_CHAR, 1}, {nullptr, u"one  three\n", WM_CLEAR, 2}};
  for (const Case& c : cases) {
    SetText(u"one two three\n");
    Select(7, 4);
    const std::vector<uint8_t> before = Image();
    ASSERT_TRUE(QdTestImeStartComposition(editor_));
    Compose(u"xy");
    ASSERT_TRUE(c.result != nullptr ? QdTestImeCommit(editor_, c.result) : QdTestImeCancel(editor_));
    ASSERT_EQ(c.composed, Document());
    const std::vector<uint8_t> after = Image();
    EXPECT_EQ(std::make_pair(1, 1), ListState()) << c.kind;
    EXPECT_EQ(std::make_pair(c.replay, c.kind), RecordAt(0));
    EXPECT_EQ(1, Undo());
    EXPECT_EQ(before, Image()) << c.kind;
    EXPECT_EQ(1, Redo());
    EXPECT_EQ(after, Image()) << c.kind;
  }
}

// A composition refused at its start (a read-only control) puts nothing in the document
// and neither records nor clears anything.
TEST_F(ImeUndoTest, ARefusedCompositionLeavesTheListAlone) {
  SetText(u"abc\n");
  PlaceCaret(3);
  Key(u'x');
  Select(1, 3);
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x1; });
  ASSERT_TRUE(QdTestImeStartComposition(editor_));
  Compose(u"q");
  ASSERT_TRUE(QdTestImeCommit(editor_, u"Q"));
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options &= ~0x1u; });
  EXPECT_EQ(u"abcx\n", Document());
  EXPECT_EQ(std::make_pair(1, 1), ListState());
}

// A change of input language that changed the typing format is one record of kind 28 that
// replays the language with QDM_SETINPUTLANGUAGE; one that changed nothing leaves none.
TEST_F(ImeUndoTest, AnInputLanguageChangeIsRecordedAsItsReplay) {
  SetText(u"ab\n");
  PlaceCaret(2);
  EXPECT_EQ(1, Send(WM_INPUTLANGCHANGE, 0, 0x04090409));
  EXPECT_EQ(std::make_pair(0, 0), ListState()) << "nothing changed";
  EXPECT_EQ(1, Send(WM_INPUTLANGCHANGE, 204, 0x04190419));
  EXPECT_EQ(std::make_pair(1, 1), ListState());
  EXPECT_EQ(std::make_pair(static_cast<uint32_t>(QDM_SETINPUTLANGUAGE), 28u), RecordAt(0));
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    qd::UndoRecords records(instance->undo_list);
    EXPECT_EQ(204u, records[0].wparam_value);
    EXPECT_EQ(0x04190419u, records[0].lparam_value);
  });
  EXPECT_EQ(28u, Kinds());
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(1, Redo());
  EXPECT_EQ(u"ab\n", Document());
}

}  // namespace
}  // namespace qdtest
