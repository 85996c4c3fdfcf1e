// Undo and redo through the messages a host sends: records of typing and deleting, the
// merge of typing and Backspace runs, the trim of a full list, named groups, style undo,
// what clears the history, and a long random edit undone and redone byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/record_initializers.h"
#include "edit/typing_fixture.h"
#include "format/style_description.h"
#include "qd34.h"
#include "qdwin/oleauto.h"
#include "qdwin/test_kernel.h"
#include "undo/undo_data.h"
#include "undo/undo_list.h"
#include "undo_fixture.h"

namespace qdtest {
namespace {

TEST_F(UndoTest, TypingIsOneRecordThatUndoRemovesAndRedoTypesAgain) {
  SetText(u"xy");
  PlaceCaret(1);
  TypeKeys(u"abc");
  ASSERT_EQ(u"xabcy", Document());
  EXPECT_EQ(1u, Kinds()) << "one step of kind 1 to undo, none to redo";
  EXPECT_EQ(std::make_pair(1, 1), ListState());
  EXPECT_EQ(static_cast<uint32_t>(WM_CHAR), RecordAt(0).first);
  ClearLog();
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(u"xy", Document());
  EXPECT_EQ(1, Notices(QDN_CANUNDOCHANGED));
  EXPECT_EQ(1, Notices(QDN_CANREDOCHANGED));
  EXPECT_EQ(1u << 16, Kinds());
  EXPECT_EQ(1, Caret());
  EXPECT_EQ(0, Undo()) << "nothing left to undo";
  EXPECT_EQ(1, Redo());
  EXPECT_EQ(u"xabcy", Document());
  EXPECT_EQ(0, Redo());
  ExpectWholeDocument();
}

TEST_F(UndoTest, ACaretMovedElsewhereStartsANewRecord) {
  SetText(u"abcdef");
  PlaceCaret(1);
  TypeKeys(u"xyz");
  PlaceCaret(7);
  Key(u'q');
  EXPECT_EQ(std::make_pair(2, 2), ListState());
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(u"axyzbcdef", Document());
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(u"abcdef", Document());
}

TEST_F(UndoTest, ThreeBackspacesAreOneClearRecordOfKindTwo) {
  SetText(u"abcdef");
  PlaceCaret(5);
  for (int i = 0; i < 3; ++i) Key(8);
  ASSERT_EQ(u"abf", Document());
  EXPECT_EQ(std::make_pair(1, 1), ListState());
  EXPECT_EQ(std::make_pair(static_cast<uint32_t>(WM_CLEAR), 2u), RecordAt(0));
  EXPECT_EQ(2u, Kinds());
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(u"abcdef", Document());
  EXPECT_EQ(1, Redo());
  EXPECT_EQ(u"abf", Document());
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(u"abcdef", Document());
}

TEST_F(UndoTest, FormattingUndoesToTheFormerImage) {
  SetText(u"one two\nthree\n");
  const std::vector<uint8_t> before = Image();
  Select(0, 7);
  ASSERT_EQ(2, Send(QDM_SETFONTATTRIBUTES, 0x4, 0));  // bold
  ASSERT_EQ(2, Send(QDM_SETPARAALIGNMENT, 3, 0));
  const std::vector<uint8_t> after = Image();
  ASSERT_NE(before, after);
  EXPECT_EQ(29u, Kinds());
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(28u | (29u << 16), Kinds());
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(before, Image());
  EXPECT_EQ(1, Redo());
  EXPECT_EQ(1, Redo());
  EXPECT_EQ(after, Image());
}

// A change of case and a baseline change, each undone to the image before it and redone to
// the image after it.
TEST_F(UndoTest, CaseAndBaselineChangesRoundTrip) {
  SetText(u"some words here\nand more\n");
  struct Case {
    UINT message;
    WPARAM wparam;
    uint32_t kind;
  };
  const Case cases[] = {{QDM_CHANGECASE, 1, 34}, {QDM_SETBASELINE, 4, 28}};
  for (const Case& c : cases) {
    Select(9, 2);
    const std::vector<uint8_t> before = Image();
    const LPARAM lparam = c.message == QDM_SETBASELINE ? 100 : 0;
    ASSERT_EQ(2, Send(c.message, c.wparam, lparam)) << c.message;
    const std::vector<uint8_t> after = Image();
    ASSERT_NE(before, after) << c.message;
    EXPECT_EQ(c.kind, Kinds() & 0xFFFF) << c.message;
    EXPECT_EQ(1, Undo());
    EXPECT_EQ(before, Image()) << c.message;
    EXPECT_EQ(1, Redo());
    EXPECT_EQ(after, Image()) << c.message;
  }
}

TEST_F(UndoTest, The1001stRecordTrimsTheListTo500) {
  SetText(u"end");
  for (int i = 0; i < 1000; ++i) {
    PlaceCaret(0);
    Key(u'a');
    // Resuming makes the next record take its own snapshot, so each undo replays nothing.
    (void)Send(QDM_UNDOGROUP, QDUG_SUSPEND | QDUG_RESUME, 0);
  }
  EXPECT_EQ(std::make_pair(1000, 1000), ListState());
  const std::u16string before_501st = std::u16string(500, u'a') + u"end";
  PlaceCaret(0);
  Key(u'a');
  EXPECT_EQ(std::make_pair(501, 501), ListState());
  for (int i = 0; i < 501; ++i) ASSERT_EQ(1, Undo()) << i;
  EXPECT_EQ(before_501st, Document());
  EXPECT_EQ(0, Undo());
  ExpectWholeDocument();
}

TEST_F(UndoTest, ANamedGroupIsOneStepOfKind13) {
  SetText(u"abc");
  PlaceCaret(0);
  EXPECT_EQ(1, Send(QDM_UNDOGROUP, QDUG_BEGIN, reinterpret_cast<LPARAM>(u"Move")));
  EXPECT_EQ(0, Send(QDM_UNDOGROUP, QDUG_BEGIN, reinterpret_cast<LPARAM>(u"Inner"))) << "inner begins only count";
  Key(u'x');
  PlaceCaret(4);
  Key(u'y');
  EXPECT_EQ(1, Send(QDM_UNDOGROUP, QDUG_END, 0));
  EXPECT_EQ(1, Send(QDM_UNDOGROUP, QDUG_END, 0));
  EXPECT_EQ(0, Send(QDM_UNDOGROUP, QDUG_END, 0)) << "an end at depth 0 is ignored";
  ASSERT_EQ(u"xabcy", Document());
  EXPECT_EQ(std::make_pair(2, 2), ListState());
  EXPECT_EQ(13u, Kinds());
  auto* name = reinterpret_cast<BSTR>(Send(QDM_GETUNDONAME, 1, 0));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(u"Move"), std::u16string(name));
  SysFreeString(name);
  EXPECT_EQ(0, Send(QDM_GETUNDONAME, 2, 0));
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(u"abc", Document());
  EXPECT_EQ(13u << 16, Kinds());
  EXPECT_EQ(1, Redo());
  EXPECT_EQ(u"xabcy", Document());
}

TEST_F(UndoTest, SuspendedRecordingRecordsNothing) {
  SetText(u"abc");
  PlaceCaret(3);
  (void)Send(QDM_UNDOGROUP, QDUG_SUSPEND, 0);
  Key(u'x');
  EXPECT_EQ(std::make_pair(0, 0), ListState());
  (void)Send(QDM_UNDOGROUP, QDUG_RESUME, 0);
  Key(u'y');
  EXPECT_EQ(std::make_pair(1, 1), ListState());
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(u"abcx", Document());
}

TEST_F(UndoTest, StyleRenameAndBoldUndoneAtOnce) {
  qd::StyleDescription body;
  qd::InitStyleRecord(&body);
  body.name = u"Body";
  ASSERT_EQ(1, Send(QDM_CREATESTYLE, reinterpret_cast<WPARAM>(u""), reinterpret_cast<LPARAM>(&body)));
  EXPECT_EQ(15u, Kinds());
  qd::StyleDescription change;
  qd::InitStyleRecord(&change);
  change.name = u"Text";
  change.font_attributes = 0x4;  // bold
  ASSERT_EQ(1, Send(QDM_MODIFYSTYLE, reinterpret_cast<WPARAM>(u"Body"), reinterpret_cast<LPARAM>(&change)));
  EXPECT_EQ(17u, Kinds());
  EXPECT_EQ(1, Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"Text")));
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(0, Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"Text")));
  ASSERT_EQ(1, Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"Body")));
  qd::StyleDescription now;
  qd::InitStyleRecord(&now);
  ASSERT_EQ(1, Send(QDM_GETSTYLE, reinterpret_cast<WPARAM>(u"Body"), reinterpret_cast<LPARAM>(&now)));
  const int32_t attributes = now.font_attributes;
  EXPECT_EQ(0, attributes & 0x4) << "not bold";
  SysFreeString(now.face_name);
  SysFreeString(now.parent_name);
  SysFreeString(now.following_style);
  EXPECT_EQ(1, Undo()) << "the create is undone by deleting the style";
  EXPECT_EQ(0, Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"Body")));
}

TEST_F(UndoTest, ReplacingTheDocumentClearsTheHistory) {
  SetText(u"abc");
  PlaceCaret(3);
  Key(u'x');
  ASSERT_EQ(std::make_pair(1, 1), ListState());
  SetText(u"new");
  EXPECT_EQ(std::make_pair(0, 0), ListState());
  EXPECT_EQ(0, Undo());
  Key(u'x');
  // A record held open by an operation that records itself goes with the list too.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->undo_list->flags |= qd::kListRecordOpen; });
  SetText(u"other");
  EXPECT_EQ(0, ListState().second);
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    EXPECT_TRUE(instance->undo_list->flags & qd::kListRecordOpen) << "nothing records until its bracket closes";
    instance->undo_list->flags &= static_cast<uint16_t>(~qd::kListRecordOpen);
  });
}

// A handler replayed by an undo or redo attaches with no record open: that must not empty
// the list the step is walking. Outside a replay the same call clears it.
TEST_F(UndoTest, AttachingDuringAReplayLeavesTheList) {
  SetText(u"abc");
  PlaceCaret(3);
  Key(u'x');
  ASSERT_EQ(std::make_pair(1, 1), ListState());
  WithInstance(editor_, [this](qd::CEditorInstance* instance) {
    instance->undo_list->flags |= qd::kListReplaying;
    qd::AttachUndoData(editor_, WM_CHAR, 0, nullptr, instance);
    instance->undo_list->flags &= static_cast<uint16_t>(~qd::kListReplaying);
  });
  EXPECT_EQ(std::make_pair(1, 1), ListState());
  WithInstance(editor_, [this](qd::CEditorInstance* instance) { qd::AttachUndoData(editor_, WM_CHAR, 0, nullptr, instance); });
  EXPECT_EQ(std::make_pair(0, 0), ListState()) << "no record is open";
}

TEST_F(UndoTest, EnableUndoCreatesAndDestroysTheList) {
  EXPECT_EQ(0, Send(QDM_ENABLEUNDO, 1, 0)) << "a list exists already";
  EXPECT_EQ(1, Send(QDM_ENABLEUNDO, 0, 0));
  EXPECT_EQ(0, Send(QDM_ENABLEUNDO, 0, 0));
  Key(u'a');
  EXPECT_EQ(0, Undo());
  EXPECT_EQ(1, Send(QDM_ENABLEUNDO, 1, 0));
  EXPECT_EQ(std::make_pair(0, 0), ListState());
  (void)Send(1166, 0, 0);
  EXPECT_EQ(std::make_pair(-1, -1), ListState()) << "message 1166 destroys the list";
}

TEST_F(UndoTest, AFailedUndoKeepsTheDocument) {
  SetText(u"abc\ndef\n");
  PlaceCaret(2);
  TypeKeys(u"xy");
  const std::u16string typed = Document();
  (void)TakeError();
  QdTestFailAllocations(1, TRUE);
  const LRESULT answer = Undo();
  QdTestFailAllocations(0, FALSE);
  EXPECT_EQ(1, answer) << "a failed undo still answers 1";
  EXPECT_NE(0u, TakeError());
  EXPECT_EQ(typed, Document()) << "nothing of the text is lost";
  EXPECT_EQ(std::make_pair(0, 0), ListState());
  ExpectWholeDocument();
}

// 500 seeded typing, deleting and formatting messages; undone completely they give the first
// image byte for byte, redone completely the last.
TEST_F(UndoTest, RandomEditsUndoneAndRedoneGiveTheImagesBack) {
  std::u16string text;
  for (int p = 0; p < 40; ++p) text += u"paragraph number " + std::u16string(1, static_cast<char16_t>(u'a' + p % 26)) + u'\n';
  // A view that lays the whole document out, so every position is a place to edit.
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x402, 0));
  SetText(text);
  const std::vector<uint8_t> first = Image();
  std::mt19937 random(31);
  for (int step = 0; step < 500; ++step) {
    const int32_t length = static_cast<int32_t>(Document().size());
    const int32_t at = static_cast<int32_t>(random() % static_cast<uint32_t>(length + 1));
    const int32_t other = std::min(length, at + static_cast<int32_t>(random() % 12));
    switch (random() % 8) {
      case 0:
      case 1:
        if (random() % 3 != 0) PlaceCaret(at);
        TypeKeys(random() % 5 == 0 ? u"x\n" : u"ab");
        break;
      case 2:
        PlaceCaret(at);
        Key(8);
        break;
      case 3:
        PlaceCaret(at);
        (void)Send(WM_CLEAR, 1, 0);
        break;
      case 4:
        Select(other, at);
        Key(u'z');
        break;
      case 5:
        Select(other, at);
        (void)Send(QDM_SETFONTATTRIBUTES, (random() % 2) ? 0x4 : 0x8, 0);
        break;
      case 6:
        Select(other, at);
        (void)Send(QDM_SETPARAALIGNMENT, 1 + random() % 4, 0);
        break;
      default:
        Select(other, at);
        (void)Send(WM_CLEAR, 1, 0);
        break;
    }
  }
  const std::vector<uint8_t> last = Image();
  const std::u16string last_text = Document();
  int undone = 0;
  while (Undo() == 1) ++undone;
  EXPECT_GT(undone, 0);
  EXPECT_EQ(text, Document());
  EXPECT_EQ(first, Image());
  ExpectWholeDocument();
  int redone = 0;
  while (Redo() == 1) ++redone;
  EXPECT_EQ(undone, redone);
  EXPECT_EQ(last_text, Document());
  EXPECT_EQ(last, Image());
  ExpectWholeDocument();
}

// Undoing a style's deletion brings the style back with the text that used it: the whole
// document's snapshot carries it, and its styles are resolved against the sheet.
TEST_F(UndoTest, ADeletedStyleComesBackWithItsText) {
  SetText(u"abc\n");
  qd::StyleDescription body;
  qd::InitStyleRecord(&body);
  body.name = u"Body";
  body.font_attributes = 0x4;
  ASSERT_EQ(1, Send(QDM_CREATESTYLE, reinterpret_cast<WPARAM>(u""), reinterpret_cast<LPARAM>(&body)));
  Select(0, 2);
  (void)Send(QDM_APPLYSTYLE, 0, reinterpret_cast<LPARAM>(u"Body"));
  const std::vector<uint8_t> before = Image();
  ASSERT_EQ(1, Send(QDM_DELETESTYLE, 0, reinterpret_cast<LPARAM>(u"Body")));
  EXPECT_EQ(16u, Kinds());
  EXPECT_EQ(0, Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"Body")));
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(1, Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"Body")));
  EXPECT_EQ(before, Image());
  EXPECT_EQ(1, Redo());
  EXPECT_EQ(0, Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"Body")));
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(before, Image());
}

// The caret notices of an undo come once, after it: the control is quiet while it restores.
TEST_F(UndoTest, AnUndoTellsTheHostOnceWhereTheCaretWent) {
  SetText(u"first line\nsecond line\n");
  PlaceCaret(12);
  TypeKeys(u"abc");
  ClearLog();
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(12, Caret());
  EXPECT_EQ(1, Notices(QDN_CARETMOVED));
  EXPECT_EQ(1, Notices(QDN_CARETPARAGRAPHCHANGED));
  EXPECT_EQ(1, Notices(QDN_CONTENTCHANGED));
}

// An undo leaves the view where the user scrolled it, not where the restored caret is.
TEST_F(UndoTest, AnUndoLeavesTheViewWhereItWas) {
  std::u16string text;
  for (int i = 0; i < 200; ++i) text += u"line of the document\n";
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x402, 0));
  SetText(text);
  PlaceCaret(3);
  TypeKeys(u"xy");
  (void)Send(QDM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  const auto scroll_y = [this] {
    int32_t y = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { y = instance->scroll_y; });
    return y;
  };
  const int32_t bottom = scroll_y();
  ASSERT_GT(bottom, 10000);
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(text, Document());
  EXPECT_EQ(bottom, scroll_y());
}

// A key that a list took (Tab at the start of a bullet deepens it) is recorded as a
// paragraph-formatting record that replays the key through QDM_TYPETEXT.
TEST_F(UndoTest, AKeyTakenByAListReplaysThroughTypeText) {
  SetText(u"one\ntwo\n");
  PlaceCaret(0);
  ASSERT_EQ(2, Send(QDM_SETLISTFORMAT, 2, 0));
  (void)Send(QDM_CLEARUNDO, 0, 0);
  const std::vector<uint8_t> before = Image();
  Key(9);
  ASSERT_EQ(u"one\ntwo\n", Document()) << "the Tab changed the level, it typed nothing";
  const std::vector<uint8_t> after = Image();
  ASSERT_NE(before, after);
  EXPECT_EQ(std::make_pair(1, 1), ListState());
  EXPECT_EQ(std::make_pair(static_cast<uint32_t>(QDM_TYPETEXT), 29u), RecordAt(0));
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(before, Image());
  EXPECT_EQ(1, Redo());
  EXPECT_EQ(after, Image());
}

// Every allocation of an undo failing in turn, once: the undo either completes or leaves
// the document exactly as it was before it, whatever step of the restore failed.
TEST_F(UndoTest, AnUndoThatFailsAnywhereLeavesOneOfTheTwoDocuments) {
  std::u16string text;
  for (int i = 0; i < 30; ++i) text += u"paragraph " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\n";
  int failed = 0;
  int undone = 0;
  for (UINT nth = 1; nth <= 150; ++nth) {
    SetText(text);
    const std::vector<uint8_t> plain = Image();
    Select(15, 300);
    ASSERT_EQ(2, Send(QDM_SETFONTATTRIBUTES, 0x4, 0));
    const std::vector<uint8_t> bold = Image();
    QdTestFailAllocations(nth, FALSE);
    const LRESULT answer = Undo();
    QdTestFailAllocations(0, FALSE);
    ASSERT_EQ(1, answer) << nth;
    ExpectWholeDocument();
    if (ListState() == std::make_pair(0, 0)) {
      ++failed;
      EXPECT_EQ(bold, Image()) << "a failed undo keeps the document, at allocation " << nth;
    } else {
      ++undone;
      EXPECT_EQ(std::make_pair(0, 1), ListState()) << nth;
      EXPECT_EQ(plain, Image()) << nth;
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(undone, 0);
}

}  // namespace
}  // namespace qdtest
