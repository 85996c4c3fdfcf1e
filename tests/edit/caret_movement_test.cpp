// Caret commands on a laid-out window: the key-to-command table of the input handler run
// through the command codes, vertical movement that keeps its column, word and line
// selection and the selection band.
#include <gtest/gtest.h>

#include <string>

#include "caret_fixture.h"
#include "layout/line_entry.h"
#include "store/text_block.h"

namespace {

using edit_test::CaretWindowTest;

// "alpha beta" 0..10 (mark at 10), "gamma delta" 11..22 (mark at 22), "epsilon" 23..30.
constexpr char16_t kThreeParagraphs[] = u"alpha beta\ngamma delta\nepsilon";
// The last paragraph starts at 23 and has seven characters, so the end is 23 + 7 = 30, where
// Ctrl+End must land.
constexpr int32_t kEnd = 30;

// The keys of the caret and their modifier classes as the input handler maps them.
struct KeyCase {
  // Printed when a case fails; the test does not act on it.
  const char* key;
  int command;  // 0: the key gives no command (Ctrl with Up and Down)
  int32_t caret;
  int32_t anchor;
};

// With equal advances the columns can be counted: 17 is column 6 of the second paragraph (11 + 6),
// so Down lands on 23 + 6 = 29 and Up on 0 + 6 = 6. Ctrl+Right finds no later word in the
// paragraph and stops at its mark, 22.
TEST_F(CaretWindowTest, EveryKeyOfTheTableMovesAsItsCommandSays) {
  Show(kThreeParagraphs);
  // From "gamma |delta" (17).
  const KeyCase cases[] = {
      {"Right", 1, 18, 18},          {"Shift+Right", 15, 18, 17},      {"Ctrl+Right", 9, 22, 22},
      {"Ctrl+Shift+Right", 23, 22, 17}, {"Left", 2, 16, 16},          {"Shift+Left", 16, 16, 17},
      {"Ctrl+Left", 10, 11, 11},     {"Ctrl+Shift+Left", 24, 11, 17},  {"Down", 3, 29, 29},
      {"Shift+Down", 17, 29, 17},    {"Ctrl+Down", 0, 17, 17},          {"Ctrl+Shift+Down", 0, 17, 17},
      {"Up", 4, 6, 6},               {"Shift+Up", 18, 6, 17},           {"Ctrl+Up", 0, 17, 17},
      {"Ctrl+Shift+Up", 0, 17, 17},  {"Home", 5, 11, 11},               {"Shift+Home", 19, 11, 17},
      {"Ctrl+Home", 8, 0, 0},        {"Ctrl+Shift+Home", 22, 0, 17},    {"End", 6, 22, 22},
      {"Shift+End", 20, 22, 17},     {"Ctrl+End", 7, kEnd, kEnd},       {"Ctrl+Shift+End", 21, kEnd, 17},
  };
  for (const KeyCase& c : cases) {
    Select(17, 17);
    // The goal x is reached without naming a window, so what one case's Down or Up leaves there
    // would steer the next vertical case.
    qd::CaretGoalX() = qd::kNoCaretGoalX;
    const int answer = c.command == 0 ? 0 : Run(c.command);
    // The expected answer is derived from the positions: 0 if both ends stay at 17, else 1.
    // Shift+Right keeps its anchor at 17 but moves the caret, so it expects 1.
    EXPECT_EQ(answer, c.caret == 17 && c.anchor == 17 ? 0 : 1) << c.key;
    EXPECT_EQ(Selection(), std::make_pair(c.caret, c.anchor)) << c.key;
  }
}

// The lines cover 0..10, 11..14 and 15..23. From column 8 the short line can give just its end,
// 14; the third line gives 15 + 8 = 23 again, which shows that the column was remembered and not
// taken from the caret at 14.
TEST_F(CaretWindowTest, DownThenUpThroughLinesOfDifferentLengthsComesBack) {
  Show(u"abcdefghij\nabc\nabcdefgh");
  Select(8, 8);
  const int32_t expected[] = {14, 23, 14, 8};  // "abc|" is as far as the short line goes
  const int commands[] = {qd::kCaretLineDown, qd::kCaretLineDown, qd::kCaretLineUp, qd::kCaretLineUp};
  int32_t start_x = 0;
  // Read from the instance, so the test doesn't depend on where the text starts in the window.
  WithInstance([&](qd::CEditorInstance* instance) { start_x = instance->caret.x; });
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Run(commands[i]), 1) << i;
    EXPECT_EQ(Selection(), std::make_pair(expected[i], expected[i])) << i;
    EXPECT_EQ(qd::CaretGoalX(), start_x) << "the goal x survives every vertical move";
  }
}

TEST_F(CaretWindowTest, EndsOfTheDocument) {
  Show(u"ab\ncd");
  Select(5, 5);
  EXPECT_EQ(Run(qd::kCaretCharRight), 0) << "right at the end does nothing";
  // Reaching the plain end of a document is silent, unlike the refusals in the edge-character
  // tests below.
  EXPECT_EQ(QdTestBeepCount(), 0u);
  Select(0, 0);
  EXPECT_EQ(Run(qd::kCaretCharLeft), 0);
  EXPECT_EQ(Run(qd::kCaretLineUp), 0) << "already at the line start";
  Select(5, 5);
  EXPECT_EQ(Run(qd::kCaretExtendLineDown), 0) << "at the line end of the last line already";
  // One character before the end, so there is something left to extend over: the caret goes to 5
  // and the anchor stays at 4.
  Select(4, 4);
  EXPECT_EQ(Run(qd::kCaretExtendLineDown), 1) << "Shift+Down on the last line extends to its end";
  EXPECT_EQ(Selection(), std::make_pair(5, 4));
  Select(3, 3);
  EXPECT_EQ(Run(qd::kCaretExtendWordRight), 1) << "no further word: the line end";
  EXPECT_EQ(Selection(), std::make_pair(5, 3));
}

// The word "foo" covers 0..3 and the blank after it takes the caret to 4.
TEST_F(CaretWindowTest, ADoubleClickSelectsTheWordAndTheBlanksAfterIt) {
  Show(u"foo bar\nbaz");
  Select(1, 1);
  EXPECT_EQ(Run(qd::kCaretSelectWord), 1);
  EXPECT_EQ(Selection(), std::make_pair(4, 0));
  EXPECT_NE(StyleBits() & 0x8000u, 0u) << "word mode";
  EXPECT_EQ(Run(qd::kCaretSelectWord), 0) << "only from an empty selection";
}

// The selection takes in the paragraph's mark: seven characters and the mark at 7 put the caret at
// 8.
TEST_F(CaretWindowTest, AThirdClickSelectsTheParagraph) {
  Show(u"foo bar\nbaz");
  EXPECT_EQ(Run(qd::kCaretSelectParagraphAtPoint, POINT{150, 100}), 1);
  EXPECT_EQ(Selection(), std::make_pair(8, 0));
  EXPECT_NE(StyleBits() & 0x4000u, 0u) << "paragraph mode";
}

TEST_F(CaretWindowTest, AClickMoreThanSixtyTwipsLeftOfTheTextSelectsTheLine) {
  Show(u"foo bar\nbaz");
  int32_t text_left = 0;
  // Lines are numbered from 1, so this is the line of "baz".
  WithInstance([&](qd::CEditorInstance* instance) { text_left = instance->first_block->Line(2).text_area_left; });
  const int32_t y = 300;  // the second line
  EXPECT_EQ(Run(qd::kCaretPlaceAtPoint, POINT{text_left - 60, y}), 1);
  EXPECT_EQ(Selection(), std::make_pair(8, 8)) << "60 twips is still a click on the text";
  // One twip further left crosses into the band; "baz" covers 8..11, so the caret goes to its end
  // and the anchor to its start.
  EXPECT_EQ(Run(qd::kCaretPlaceAtPoint, POINT{text_left - 61, y}), 1);
  EXPECT_EQ(Selection(), std::make_pair(11, 8)) << "61 twips selects the line";
  EXPECT_NE(StyleBits() & 0x2000u, 0u) << "line mode";
}

TEST_F(CaretWindowTest, AClickPlacesTheCaretAtTheNearestBoundary) {
  Show(u"foo bar\nbaz");
  EXPECT_EQ(Run(qd::kCaretPlaceAtPoint, POINT{420, 100}), 1);
  EXPECT_EQ(Selection(), std::make_pair(4, 4));
  // The goal keeps the clicked x itself, not the x of the boundary the caret snapped to.
  EXPECT_EQ(qd::CaretGoalX(), 420);
  // An x of 150 on the second line resolves to the second boundary of "baz", 8 + 2 = 10, while the
  // anchor stays at the first click.
  EXPECT_EQ(Run(qd::kCaretShiftClickAtPoint, POINT{150, 300}), 1);
  EXPECT_EQ(Selection(), std::make_pair(10, 4)) << "Shift+click extends";
}

TEST_F(CaretWindowTest, UnknownCommandsDoNothing) {
  Show(u"foo");
  // A point is passed along so that a refusal can't come from a missing one.
  for (int command : {0, 12, 14, 25, 26, 31, 44, 49, -1}) EXPECT_EQ(Run(command, POINT{0, 0}), 0) << command;
  EXPECT_EQ(Selection(), std::make_pair(0, 0));
}

}  // namespace

namespace {

TEST_F(CaretWindowTest, DraggingAfterADoubleClickExtendsWordByWord) {
  Show(u"foo bar baz qux");
  Select(5, 5);
  ASSERT_EQ(Run(qd::kCaretSelectWord), 1);
  ASSERT_EQ(Selection(), std::make_pair(8, 4));
  int32_t x_in_baz = 0;
  // The caret stands at 8, the start of "baz"; 150 twips further is one and a half characters into
  // it.
  WithInstance([&](qd::CEditorInstance* instance) { x_in_baz = instance->caret.x + 150; });
  EXPECT_EQ(Run(qd::kCaretDragToPoint, POINT{x_in_baz, 100}), 1);
  EXPECT_EQ(Selection(), std::make_pair(12, 4)) << "to the next word start";
  // Selecting a word needs an empty selection, so the earlier one is collapsed before the second
  // drag.
  Select(5, 5);
  ASSERT_EQ(Run(qd::kCaretSelectWord), 1);
  EXPECT_EQ(Run(qd::kCaretDragToPoint, POINT{20, 100}), 1);
  // The anchor changes from the word's start, 4, to its end, 8; with the old anchor "bar" would
  // drop out of the selection.
  EXPECT_EQ(Selection(), std::make_pair(0, 8)) << "back over the word: it stays selected";
}

// The paragraphs start at 0, 4, 8 and 14. An x of -200 lies in the band, and y values of 20, 300
// and 580 hit the first, second and third line.
TEST_F(CaretWindowTest, DraggingFromTheSelectionBandExtendsLineByLine) {
  Show(u"one\ntwo\nthree\nfour");
  ASSERT_EQ(Run(qd::kCaretPlaceAtPoint, POINT{-200, 300}), 1);
  ASSERT_EQ(Selection(), std::make_pair(8, 4));
  EXPECT_EQ(Run(qd::kCaretDragToPoint, POINT{100, 580}), 1);
  EXPECT_EQ(Selection(), std::make_pair(14, 4)) << "through the third line";
  ASSERT_EQ(Run(qd::kCaretPlaceAtPoint, POINT{-200, 300}), 1);
  EXPECT_EQ(Run(qd::kCaretDragToPoint, POINT{100, 20}), 1);
  EXPECT_EQ(Selection(), std::make_pair(0, 8)) << "above the anchor the second line stays selected";
}

}  // namespace

namespace {

class CaretLineFlagsTest : public CaretWindowTest {
 protected:
  // Changes the laid-out line in place, so it has to follow Show. The index counts from 1; flags
  // are added to those present, while the hidden count is replaced.
  void SetLine(int index, uint32_t flags_or, uint16_t hidden) {
    WithInstance([&](qd::CEditorInstance* instance) {
      qd::LineEntry& line = instance->first_block->Line(static_cast<uint32_t>(index));
      line.flags |= flags_or;
      line.hidden_chars = hidden;
    });
  }
};

// Only the flag makes the line right-to-left, the text stays Latin: Left goes from 2 up to 3, and
// the word command for Right goes back to 0.
TEST_F(CaretLineFlagsTest, InARightToLeftLineLeftMovesAsRightDoes) {
  Show(u"abcdef\nghi");
  SetLine(1, qd::kLineRightToLeft, 0);
  Select(2, 2);
  EXPECT_EQ(Run(qd::kCaretCharLeft), 1);
  EXPECT_EQ(Selection(), std::make_pair(3, 3));
  EXPECT_EQ(Run(qd::kCaretExtendWordRight), 1);
  EXPECT_EQ(Selection(), std::make_pair(0, 3)) << "Ctrl+Shift+Right goes to the previous word start";
}

TEST_F(CaretLineFlagsTest, TheCaretNeverEntersTheEdgeCharactersOfALine) {
  Show(u"abcdef\nghi");
  SetLine(1, 0, 2);  // two trailing edge characters before the mark: "e" and "f"
  Select(4, 4);
  // Beeps are compared with a starting count, so that earlier ones don't matter.
  const UINT beeps = QdTestBeepCount();
  EXPECT_EQ(Run(qd::kCaretCharRight), 0) << "right before the trailing edge";
  EXPECT_EQ(QdTestBeepCount(), beeps + 1);
  EXPECT_EQ(Selection(), std::make_pair(4, 4));
  Select(1, 1);
  EXPECT_EQ(Run(qd::kCaretLineEnd), 1);
  EXPECT_EQ(Selection(), std::make_pair(4, 4)) << "the line end stops before the edge";
  SetLine(2, 0, 0x4000 | 1);  // one leading edge character on the second line
  // The second line starts at 7; its one edge character makes 8 the first position the caret may
  // take.
  Select(8, 8);
  EXPECT_EQ(Run(qd::kCaretLineStart), 0) << "already at the line start";
  Select(9, 9);
  EXPECT_EQ(Run(qd::kCaretLineStart), 1);
  EXPECT_EQ(Selection(), std::make_pair(8, 8)) << "after the leading edge";
  // With this bit set a refused move at an edge stays silent.
  WithInstance([](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x40000; });
  Select(8, 8);
  EXPECT_EQ(Run(qd::kCaretCharLeft), 0) << "refused";
  EXPECT_EQ(QdTestBeepCount(), beeps + 1) << "without the beep";
}

// The entry changed is the one after the last line of the text. With characters hidden there,
// Right and Down at the end are refused with a beep each, where a plain document end gives none.
TEST_F(CaretLineFlagsTest, RightAtTheEndOfTheMainTextBeeps) {
  Show(u"ab");
  WithInstance([](qd::CEditorInstance* instance) {
    instance->first_block->Line(static_cast<uint32_t>(instance->first_block->line_count + 1)).hidden_chars = 2;
  });
  Select(2, 2);
  const UINT beeps = QdTestBeepCount();
  EXPECT_EQ(Run(qd::kCaretCharRight), 0);
  EXPECT_EQ(Run(qd::kCaretLineDown), 0);
  EXPECT_EQ(QdTestBeepCount(), beeps + 2);
}

// The point decides the target: y 580 is the third line, which starts at 8, and x 115 its first
// boundary, hence 9. The extending command keeps that as the anchor.
TEST_F(CaretWindowTest, ThePageCommandsPlaceAtTheRememberedPoint) {
  Show(u"one\ntwo\nthree");
  EXPECT_EQ(Run(qd::kCaretPageDown, POINT{115, 580}), 1);
  EXPECT_EQ(Selection(), std::make_pair(9, 9));
  EXPECT_EQ(Run(qd::kCaretExtendPageUp, POINT{115, 20}), 1);
  EXPECT_EQ(Selection(), std::make_pair(1, 9));
}

}  // namespace
