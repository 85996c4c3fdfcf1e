// Footnotes driven as a host drives them: inserting, the reference numbers and their order,
// the texts in the footnote text window, numbering formats and removal.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fields/footnote_fixture.h"
#include "format/style_sheet.h"
#include "store/char_run.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

// The answer packs two values: the low word is 2 for an inserted footnote, the high word its id.
// The note "one" at position 3 puts the reference "1" there, and the text window shows number,
// blank and text. "1 one" has five characters, so its range is 0 to 5 with the end exclusive.
TEST_F(FootnoteTest, InsertAnswersTheIdAndPutsTheTextIntoTheTextWindow) {
  SetText(u"abc def");
  PlaceCaret(3);
  const LRESULT answer = InsertNote(u"one");
  EXPECT_EQ(2, answer & 0xFFFF);
  const auto id = static_cast<uint16_t>(answer >> 16);
  EXPECT_NE(0, id);
  EXPECT_EQ(id, IdOf(1));
  EXPECT_EQ(u"abc1 def", Document());
  EXPECT_EQ(u"1", ReferenceText(1));
  EXPECT_EQ(u"1 one", Texts());
  EXPECT_EQ((std::pair<int32_t, int32_t>{0, 5}), TextRange(1));
  EXPECT_EQ(4, Caret()) << "the caret behind the reference";
  EXPECT_EQ(0u, TakeError()) << "making the footnote styles and windows leaves no error behind";
  // The reference carries the character style made for it.
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    // The position 4 given to the run lookup counts from 1 and so means the reference "1", which
    // the document holds at 3 counted from 0.
    const qd::CTextBlock* block = instance->first_block;
    // Runs are packed: the style pointer is read into a local first.
    qd::StyleNode* style = block->Run(qd::FindRunAtPos(block->runs.data(), 4, block->run_count(), 1)).style;
    ASSERT_NE(nullptr, style);
    ASSERT_NE(nullptr, style->name);
    // Both names are turned into strings so that their characters are compared, not their
    // addresses.
    EXPECT_EQ(std::u16string(u"FN_Number"), std::u16string(style->name));
  });
}

// The later footnote is inserted first, so the second insertion has to rewrite a number already in
// the document. The order follows the place of the reference, not the time of insertion. In the
// texts "1 first" fills 0 to 7, the line break sits at 7 and "2 second" fills 8 to 16.
TEST_F(FootnoteTest, AnEarlierFootnoteRenumbersTheLaterOnes) {
  SetText(u"abc def");
  PlaceCaret(7);
  ASSERT_EQ(2, InsertNote(u"second") & 0xFFFF);
  PlaceCaret(3);
  ASSERT_EQ(2, InsertNote(u"first") & 0xFFFF);
  EXPECT_EQ(u"abc1 def2", Document());
  EXPECT_EQ(u"1", ReferenceText(1));
  EXPECT_EQ(u"2", ReferenceText(2));
  EXPECT_EQ(u"1 first\n2 second", Texts());
  EXPECT_EQ((std::pair<int32_t, int32_t>{0, 7}), TextRange(1));
  EXPECT_EQ((std::pair<int32_t, int32_t>{8, 16}), TextRange(2));
  // A third at the end goes after them.
  PlaceCaret(9);
  ASSERT_EQ(2, InsertNote(u"third") & 0xFFFF);
  EXPECT_EQ(u"1 first\n2 second\n3 third", Texts());
}

// Position 3 is the front edge of the existing reference and already counts as inside it. A
// refusal is the bare value 1 with no id in the high word, so the whole answer is compared here.
TEST_F(FootnoteTest, RefusedInsideAReference) {
  SetText(u"abc");
  PlaceCaret(3);
  ASSERT_EQ(2, InsertNote(u"x") & 0xFFFF);
  const std::u16string before = Document();
  PlaceCaret(3);
  EXPECT_EQ(1, InsertNote(u"y"));
  EXPECT_EQ(before, Document());
  EXPECT_EQ(1, Count());
}

TEST_F(FootnoteTest, NumberingFormatsRewriteTheReferencesAndTheTexts) {
  SetText(u"ab");
  PlaceCaret(1);
  ASSERT_EQ(2, InsertNote(u"x") & 0xFFFF);
  // The document is now "a1b", so 3 is its end and the second footnote follows the first.
  PlaceCaret(3);
  ASSERT_EQ(2, InsertNote(u"y") & 0xFFFF);
  // The low word is the number the count starts at, the high word the format. Starting at 3, the
  // two references become III and IV, and the texts follow without being inserted again.
  EXPECT_EQ(1, Send(QDM_SETFOOTNOTENUMBERING, 0, (6 << 16) | 3));
  EXPECT_EQ(u"III", ReferenceText(1));
  EXPECT_EQ(u"IV", ReferenceText(2));
  EXPECT_EQ(u"III x\nIV y", Texts());
  EXPECT_EQ((6 << 16) | 3, Send(QDM_GETFOOTNOTENUMBERING, 0));
  // Setting the values already in force answers 0, so a 1 reports a change.
  EXPECT_EQ(0, Send(QDM_SETFOOTNOTENUMBERING, 0, (6 << 16) | 3));
}

// The reference grows from "9" to "10" in front of the selected "cd". Both ends must move by the
// one added character, from 6 and 4 to 7 and 5, with the caret still reported first and the anchor
// second.
TEST_F(FootnoteTest, RenumberingNineToTenKeepsTheSelectionOnItsText) {
  SetText(u"ab cd");
  PlaceCaret(2);
  ASSERT_EQ(2, InsertNote(u"x") & 0xFFFF);
  ASSERT_EQ(1, Send(QDM_SETFOOTNOTENUMBERING, 0, (3 << 16) | 9));
  EXPECT_EQ(u"ab9 cd", Document());
  Select(6, 4);  // "cd"
  ASSERT_EQ(1, Send(QDM_SETFOOTNOTENUMBERING, 0, (3 << 16) | 10));
  EXPECT_EQ(u"ab10 cd", Document());
  INT sel[2] = {0, 0};
  (void)Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(sel));
  EXPECT_EQ(7, sel[0]);
  EXPECT_EQ(5, sel[1]);
}

TEST_F(FootnoteTest, RemovingTheOnlyFootnoteEmptiesTheTextWindow) {
  SetText(u"abc");
  PlaceCaret(3);
  const LRESULT answer = InsertNote(u"gone");
  ASSERT_EQ(2, answer & 0xFFFF);
  RangeFieldInfo info{};
  info.size = sizeof(info);
  info.kind = QDRF_FOOTNOTE;
  // The field is named by its id, taken from the high word of the insertion's answer.
  info.id = static_cast<WORD>(answer >> 16);
  EXPECT_EQ(1, Send(QDM_REMOVERANGEFIELD, 1, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(u"abc", Document());
  EXPECT_EQ(0, Count());
  // The number and the blank before the text have to go as well, or "1 " would be left over.
  EXPECT_EQ(u"", Texts());
}

TEST_F(FootnoteTest, RefusedInAHeaderWindow) {
  RECT rect{0, 0, 200, 100};
  HWND header = create_(parent_, 32778, &rect, nullptr);
  ASSERT_NE(nullptr, header);
  // The header window gives the same refusal as a caret inside a reference.
  EXPECT_EQ(1, SendMessageW(header, QDM_INSERTFOOTNOTE, 0, reinterpret_cast<LPARAM>(u"x")));
  DestroyWindow(header);
}

TEST_F(FootnoteTest, PagesInPageViewPaintWithTheirFootnotes) {
  SetText(u"abc def");
  PlaceCaret(3);
  ASSERT_EQ(2, InsertNote(u"one") & 0xFFFF);
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0103, 0));
  // Invalidating and then updating makes the window paint within this call, so the page with its
  // footnote is drawn before the checks that follow.
  InvalidateRect(editor_, nullptr, TRUE);
  UpdateWindow(editor_);
  EXPECT_EQ(u"abc1 def", Document());
  EXPECT_EQ(0, Send(QDM_EDITFOOTNOTE, 0, 0)) << "no editor is open";
}

// The first press selects the reference and leaves the document unchanged; the second removes the
// footnote with its text. The caret ends on the side the key moves towards: backspace from 4 gives
// caret 3 and anchor 4, delete from 3 gives caret 4 and anchor 3.
TEST_F(FootnoteTest, BackspaceAndDeleteSelectAReferenceFirstThenRemoveTheFootnote) {
  struct Case {
    const char* name;
    int32_t caret;  // beside the reference "1" at 3
    bool backspace;
  } cases[] = {{"backspace after it", 4, true}, {"delete before it", 3, false}};
  for (const Case& c : cases) {
    SetText(u"abc def");
    PlaceCaret(3);
    ASSERT_EQ(2, InsertNote(u"one") & 0xFFFF);
    // The log is emptied after the insertion, so the count of removal notices below covers this
    // case's two presses and not those of the case before.
    Log() = HostLog{};
    PlaceCaret(c.caret);
    auto press = [&] {
      if (c.backspace) (void)Type(u"\b");
      else (void)Send(WM_CLEAR, 0, 0);
    };
    press();
    EXPECT_EQ(u"abc1 def", Document()) << c.name;
    INT pair[2] = {-1, -1};
    (void)Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(pair));
    const int32_t caret = pair[0], anchor = pair[1];
    EXPECT_EQ(c.backspace ? 3 : 4, caret) << c.name;
    EXPECT_EQ(c.backspace ? 4 : 3, anchor) << c.name;
    press();
    EXPECT_EQ(u"abc def", Document()) << c.name;
    EXPECT_EQ(0, Count()) << c.name;
    EXPECT_EQ(u"", Texts()) << c.name;
    EXPECT_EQ(1, Log().Count(WM_NOTIFY, QDN_FOOTNOTEDELETED)) << c.name;
  }
}

// Text typed, pasted or reached with the arrow key right behind a reference takes the
// default character format, not the reference's.
TEST_F(FootnoteTest, TextBehindAReferenceDoesNotContinueItsFormat) {
  // Takes a position counted from 0 and looks for the run covering position + 1, so 3 finds the
  // fourth character. The start value has every bit set: if no run covers the position, the later
  // check that the reference bit is clear fails instead of passing by accident.
  const auto effects_at = [&](int32_t position) {
    uint16_t effects = 0xFFFF;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* block = instance->first_block;
      // Runs are numbered from 1 up to and including the run count.
      for (uint16_t k = 1; k <= block->run_count(); ++k) {
        const qd::CharRun& run = block->Run(k);
        // Run starts count characters from 1.
        if (run.length > 0 && run.start <= position + 1 && position + 1 <= qd::RunLast(run)) effects = run.effects;
      }
    });
    return effects;
  };
  struct Case {
    const char* name;
    int how;  // 0 typed after placing the caret, 1 typed after the arrow key, 2 pasted
  } cases[] = {{"typed", 0}, {"after the arrow key", 1}, {"pasted", 2}};
  for (const Case& c : cases) {
    SetText(u"abc def");
    PlaceCaret(3);
    ASSERT_EQ(2, InsertNote(u"one") & 0xFFFF);
    ASSERT_NE(0, effects_at(3) & qd::kEffectFootnoteReference) << c.name;
    // The arrow key starts in front of the reference and crosses it, so the caret arrives at 4
    // from the reference's side and not by being placed there.
    if (c.how == 1) {
      PlaceCaret(3);
      (void)Send(WM_KEYDOWN, VK_RIGHT, 0);
      ASSERT_EQ(4, Caret()) << c.name;
    } else {
      PlaceCaret(4);
    }
    if (c.how == 2) {
      (void)Send(QDM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"x"));
    } else {
      (void)Send(WM_CHAR, u'x', 0);
    }
    EXPECT_EQ(u"abc1x def", Document()) << c.name;
    // The reference must still read "1"; an "x" that had joined it would show here.
    EXPECT_EQ(u"1", ReferenceText(1)) << c.name;
    EXPECT_EQ(0, effects_at(4) & qd::kEffectFootnoteReference) << c.name;
  }
}


// A press inside a reference puts the caret in front of it; the character boxes come in
// twips, the window shows at 96 dpi and 100 percent, unscrolled.
TEST_F(FootnoteTest, APressInsideAReferencePutsTheCaretInFrontOfIt) {
  // An inch has 1440 twips, so at 96 dpi a pixel is 15 of them and a box edge at 300 twips becomes
  // pixel 20.
  const auto box_of = [&](INT position) {
#pragma pack(push, 1)
    struct {
      INT position;
      RECT box;
    } request{position, {}};
#pragma pack(pop)
    (void)Send(QDM_GETCHARRECT, 0, reinterpret_cast<LPARAM>(&request));
    return RECT{MulDiv(request.box.left, 96, 1440), MulDiv(request.box.top, 96, 1440),
                MulDiv(request.box.right, 96, 1440), MulDiv(request.box.bottom, 96, 1440)};
  };
  const auto press = [&](int x, int y) {
    (void)Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    (void)Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    QdTestPump();
  };
  struct Case {
    const char* name;
    bool footnote;
    int32_t caret;  // after a press between the "1" and the "0"
  } cases[] = {{"the same text without a footnote", false, 4}, {"inside a reference", true, 3}};
  // The first case is the control. The same characters as plain text put the caret at 4, which
  // proves that the press lands between "1" and "0"; with the reference the same press must give
  // 3.
  for (const Case& c : cases) {
    SetText(c.footnote ? u"abc def" : u"abc10 def");
    if (c.footnote) {
      PlaceCaret(3);
      ASSERT_EQ(2, InsertNote(u"one") & 0xFFFF);
      ASSERT_EQ(1, Send(QDM_SETFOOTNOTENUMBERING, 0, (3 << 16) | 10));
      ASSERT_EQ(u"10", ReferenceText(1));
    }
    ASSERT_EQ(u"abc10 def", Document());
    // The caret is moved away first, so that a 3 or 4 afterwards can come from the press alone.
    PlaceCaret(8);
    const RECT zero = box_of(4);
    press(zero.left, (zero.top + zero.bottom) / 2);
    EXPECT_EQ(c.caret, Caret()) << c.name;
    INT pair[2] = {-1, -1};
    (void)Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(pair));
    // Equal ends mean that the press has not selected the reference.
    EXPECT_EQ(pair[0], pair[1]) << c.name;
  }
  // Behind the reference (the last case's) the caret stays there, and what is typed is plain.
  const RECT blank = box_of(5);
  // The "10" fills positions 3 and 4, so the box at 5 belongs to the blank behind it and its left
  // edge is the reference's rear edge.
  press(blank.left, (blank.top + blank.bottom) / 2);
  ASSERT_EQ(5, Caret());
  (void)Send(WM_CHAR, u'x', 0);
  EXPECT_EQ(u"abc10x def", Document());
  EXPECT_EQ(u"10", ReferenceText(1));
}

}  // namespace
}  // namespace qdtest
