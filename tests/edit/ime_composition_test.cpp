// Inline composition through the scripted input method: the composition text in the
// document while it is composed, cancelled and committed compositions, the clause underline
// and target highlight, the cursor, the composition font and a click that completes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "edit/ime_composition.h"
#include "typing_fixture.h"

namespace {

// Each test drives a scripted input method through the QdTestIme calls against a live editor and
// then compares the document, runs, caret and state bits. The usual order is text and caret first,
// then a started composition, updates through Compose, and an end by commit, cancel, click or loss
// of focus. Runs and RunAt read the formatting straight from the instance, which shows changes the
// plain text can't. Picture paints the client area into a bitmap for checks on pixels.
class ImeCompositionTest : public qdtest::TypingTest {
 protected:
  void SetUp() override {
    TypingTest::SetUp();
    QdTestImeReset();
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT, so a composition left open in the middle of a test
    // is not carried into the next one.
    QdTestImeReset();
    QdTestResetKeyboardLayouts();
    TypingTest::TearDown();
  }

  // Every run of every block, byte for byte.
  std::vector<uint8_t> Runs() {
    // Comparing raw bytes also catches a run that was split or given another font while the text
    // looks the same. Block borders are not recorded, just the runs in document order.
    std::vector<uint8_t> bytes;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      for (const qd::CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
        const auto* data = reinterpret_cast<const uint8_t*>(b->runs.data());
        bytes.insert(bytes.end(), data, data + b->run_count() * sizeof(qd::CharRun));
      }
    });
    return bytes;
  }
  // The run of the first block holding the 1-based position.
  qd::CharRun RunAt(int position) {
    // Stays zeroed when no run covers the position, so a wrong position shows up as zero fields,
    // not as a failure.
    qd::CharRun found{};
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* b = instance->first_block;
      for (uint16_t k = 1; k <= b->run_count(); ++k) {
        const qd::CharRun& run = b->Run(k);
        // The range is half open: a run with start 6 and length 3 covers 6, 7 and 8. Runs of
        // length 0 hold no character and are passed over.
        if (run.length > 0 && position >= run.start && position < run.start + run.length) found = run;
      }
    });
    return found;
  }
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 40;
  // The client area as WM_PRINTCLIENT paints it over a parent's colour, row by row.
  static constexpr COLORREF kGrey = RGB(128, 128, 128);
  // COLORREF keeps blue in the high byte, so this is 0xFF0000, the same number the target run's
  // background_color is compared with.
  static constexpr COLORREF kBlue = RGB(0, 0, 255);
  std::vector<COLORREF> Picture(COLORREF behind) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's DC, because a fresh memory DC holds a monochrome bitmap and anything
    // compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, kWidth, kHeight};
    HBRUSH brush = CreateSolidBrush(behind);
    // Pixels the editor does not paint keep this colour, which lets a test find where text and
    // highlight begin.
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    (void)Send(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
    }
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
  }
  uint16_t StateBits() {
    uint16_t bits = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { bits = instance->state_bits; });
    return bits;
  }
  void Compose(const std::u16string& text, const std::vector<BYTE>& attributes = {}, LONG cursor = -1) {
    // No attribute count is passed, so a non-empty vector needs one entry for each character of
    // the text. With the default cursor of -1 the caret ends up behind the composition. A failed
    // ASSERT here leaves this helper, not the calling test.
    ASSERT_TRUE(QdTestImeSetComposition(editor_, text.c_str(), attributes.empty() ? nullptr : attributes.data(),
                                        cursor));
  }
};

TEST_F(ImeCompositionTest, ACancelledCompositionLeavesTheDocumentAsItWas) {
  SetText(u"Hello world");
  PlaceCaret(5);
  // Taken before the composition starts, as the reference for the state a cancel has to restore.
  const std::vector<uint8_t> runs = Runs();
  ASSERT_TRUE(QdTestImeStartComposition(editor_));
  EXPECT_EQ(qd::composition_bits::kComposing, StateBits() & qd::composition_bits::kAll);
  Compose(u"k");
  Compose(u"ka");
  Compose(u"kan", {0, 0, 0});
  // Each update replaces the one before: after "k", "ka" and "kan" just "kan" is in the text, and
  // the caret stands at 5 + 3 = 8.
  EXPECT_EQ(u"Hellokan world", Document());
  EXPECT_EQ(8, Caret());
  EXPECT_EQ(0, Send(WM_CHAR, u'x', 0)) << "keys are refused while composing";
  ASSERT_TRUE(QdTestImeCancel(editor_));
  EXPECT_EQ(u"Hello world", Document());
  // Equal text would not be enough: the runs made for the composition must be gone too, without
  // leaving a split behind.
  EXPECT_EQ(runs, Runs());
  EXPECT_EQ(5, Caret());
  EXPECT_EQ(0, StateBits() & qd::composition_bits::kAll);
  ExpectWholeDocument();
}

TEST_F(ImeCompositionTest, ACommittedCompositionStaysInTheCaretsFont) {
  SetText(u"Hello");
  PlaceCaret(5);
  const qd::CharRun before = RunAt(1);
  ASSERT_TRUE(QdTestImeStartComposition(editor_));
  // Seven characters at positions 6 to 12, each with an attribute, and the cursor behind the last
  // one.
  Compose(u"nihongo", std::vector<BYTE>(7, ATTR_INPUT), 7);
  EXPECT_NE(before.font_id, RunAt(6).font_id) << "the clause underline is part of the composition's font";
  // Counted after the update, so that the difference below belongs to the commit alone.
  const int changes = Notices(QDN_CONTENTCHANGED);
  // Three characters replace the seven composed ones: they take positions 6 to 8 and the caret
  // goes to 5 + 3 = 8.
  ASSERT_TRUE(QdTestImeCommit(editor_, u"日本語"));
  EXPECT_EQ(u"Hello日本語", Document());
  EXPECT_EQ(8, Caret());
  for (int position = 6; position <= 8; ++position) {
    const qd::CharRun run = RunAt(position);
    EXPECT_EQ(before.font_id, run.font_id) << position;
    EXPECT_EQ(before.text_color, run.text_color) << position;
    EXPECT_EQ(before.background_color, run.background_color) << position;
  }
  EXPECT_EQ(changes + 1, Notices(QDN_CONTENTCHANGED));
  Type(u"!");
  EXPECT_EQ(before.font_id, RunAt(9).font_id) << "the typing format afterwards is the caret's font";
  ExpectWholeDocument();
}

TEST_F(ImeCompositionTest, StartingACompositionDeletesTheSelection) {
  SetText(u"one two three");
  // Offsets 4 to 7 enclose "two"; both spaces around it stay, hence the double space below. The
  // text goes at the start, before any update arrives.
  Select(7, 4);
  ASSERT_TRUE(QdTestImeStartComposition(editor_));
  EXPECT_EQ(u"one  three", Document());
  Compose(u"xy");
  ASSERT_TRUE(QdTestImeCommit(editor_, u"XY"));
  EXPECT_EQ(u"one XY three", Document());
}

TEST_F(ImeCompositionTest, TheTargetClauseIsWhiteOnBlueAndEveryCharacterUnderlined) {
  SetText(u"");
  ASSERT_TRUE(QdTestImeStartComposition(editor_));
  // The highlight belongs to ATTR_TARGET_NOTCONVERTED here: characters 3 and 4 get it, while the
  // ATTR_TARGET_CONVERTED characters 1 and 2 are merely underlined.
  Compose(u"abcd", {ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_TARGET_NOTCONVERTED, ATTR_TARGET_NOTCONVERTED});
  EXPECT_NE(0, StateBits() & qd::composition_bits::kTargetHighlighted);
  const qd::CharRun first = RunAt(1);
  const qd::CharRun target = RunAt(3);
  // The underline is part of the font and the highlight is part of the run's colours, so the two
  // clauses differ in colour but share a font_id.
  EXPECT_EQ(first.font_id, target.font_id) << "one font, underlined, for all four";
  EXPECT_EQ(first.font_id, RunAt(2).font_id);
  EXPECT_NE(0xFFFFFFu, first.text_color);
  EXPECT_EQ(0xFFFFFFu, target.text_color);
  EXPECT_EQ(0xFF0000u, target.background_color);
  EXPECT_EQ(0xFF0000u, RunAt(4).background_color);
  EXPECT_NE(0xFF0000u, first.background_color);

  // On the screen, over a grey parent: a blue box with white glyphs behind characters 3 and
  // 4 only, and one dotted underline row under all four (black, then white).
  const std::vector<COLORREF> picture = Picture(kGrey);
  const auto at = [&](int x, int y) { return picture[static_cast<size_t>(y * kWidth + x)]; };
  // Each limit starts at the far end, so the first matching pixel replaces it. Without any blue
  // pixel, blue_right stays -1 and blue_left 200, and the ASSERT below stops the test before they
  // serve as loop bounds.
  int blue_left = kWidth, blue_right = -1, blue_bottom = -1, text_left = kWidth, white_in_blue = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const COLORREF c = at(x, y);
      if (c != kGrey) text_left = std::min(text_left, x);
      if (c != kBlue) continue;
      blue_left = std::min(blue_left, x);
      blue_right = std::max(blue_right, x);
      blue_bottom = std::max(blue_bottom, y);
    }
  }
  ASSERT_GT(blue_right, blue_left);
  for (int y = 0; y <= blue_bottom; ++y) {
    for (int x = blue_left; x <= blue_right; ++x) {
      const COLORREF c = at(x, y);
      // Pure blue has no red or green, so a pixel with both above 128 must come from a glyph.
      white_in_blue += GetRValue(c) > 128 && GetGValue(c) > 128;  // white glyphs, smoothed against the blue
    }
  }
  EXPECT_GT(white_in_blue, 10) << "the target characters are white";
  EXPECT_GT(blue_left - text_left, 8) << "characters 1 and 2 come before the highlight";
  const auto underline_row = [&](const std::vector<COLORREF>& p) {
    for (int y = 0; y < kHeight; ++y) {
      int black = 0, white = 0;
      for (int x = text_left; x < blue_left; ++x) black += p[static_cast<size_t>(y * kWidth + x)] == RGB(0, 0, 0);
      for (int x = blue_left; x <= blue_right; ++x) white += p[static_cast<size_t>(y * kWidth + x)] == RGB(255, 255, 255);
      // A dotted line fills just part of its row, so three tenths is enough: a width of 20 needs 6
      // matching pixels. Both halves must pass on the same row, which keeps glyph strokes in one
      // half from counting as the underline.
      if (black * 10 >= (blue_left - text_left) * 3 && white * 10 >= (blue_right - blue_left + 1) * 3) return y;
    }
    return -1;
  };
  // The line lies at most three rows above the bottom of the blue box, or below it.
  EXPECT_GT(underline_row(picture), blue_bottom - 4);
  Compose(u"abcd");
  EXPECT_EQ(-1, underline_row(Picture(kGrey))) << "without attributes nothing is underlined";
  ASSERT_TRUE(QdTestImeCancel(editor_));
  EXPECT_EQ(u"", Document());
}

TEST_F(ImeCompositionTest, TheCursorOfTheInputMethodPlacesTheCaret) {
  SetText(u"ab");
  PlaceCaret(1);
  ASSERT_TRUE(QdTestImeStartComposition(editor_));
  // The composition begins at offset 1, so cursor 1 within it puts the caret at 2, between "x" and
  // "y".
  Compose(u"xyz", {}, 1);
  EXPECT_EQ(u"axyzb", Document());
  EXPECT_EQ(2, Caret());
  Compose(u"xyzw");
  EXPECT_EQ(u"axyzwb", Document()) << "the update replaces the whole composition, wherever the caret was";
  ASSERT_TRUE(QdTestImeCancel(editor_));
  EXPECT_EQ(u"ab", Document());
}

TEST_F(ImeCompositionTest, TheCompositionFontIsTheCaretsInPixels) {
  SetText(u"ab");
  PlaceCaret(2);
  ASSERT_TRUE(QdTestImeStartComposition(editor_));
  QD_IME_STATE state{};
  ASSERT_TRUE(QdTestImeGetState(editor_, &state));
  ASSERT_TRUE(state.font_set);
  // The default font is 12 points (240 twips): 16 pixels at 96 dpi and zoom 100.
  EXPECT_EQ(16, std::abs(state.font.lfHeight));
  ASSERT_TRUE(QdTestImeCancel(editor_));
}

TEST_F(ImeCompositionTest, AClickCompletesTheComposition) {
  SetText(u"ab");
  PlaceCaret(2);
  ASSERT_TRUE(QdTestImeStartComposition(editor_));
  Compose(u"cd");
  (void)Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  (void)Send(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(u"abcd", Document());
  QD_IME_STATE state{};
  ASSERT_TRUE(QdTestImeGetState(editor_, &state));
  EXPECT_FALSE(state.composing);
  // The click must have asked the input method itself to complete, not just dropped the editor's
  // own state. Adding 0u makes both sides unsigned for the comparison.
  EXPECT_EQ(0u + NI_COMPOSITIONSTR, state.last_action);
  EXPECT_EQ(0u + CPS_COMPLETE, state.last_index);
  EXPECT_EQ(0, StateBits() & qd::composition_bits::kAll);
}

TEST_F(ImeCompositionTest, LosingTheFocusCompletesTheComposition) {
  SetText(u"ab");
  PlaceCaret(2);
  ASSERT_TRUE(QdTestImeStartComposition(editor_));
  Compose(u"cd");
  // The loss of focus is delivered before SetFocus returns, so the document can be checked at
  // once.
  SetFocus(nullptr);
  EXPECT_EQ(u"abcd", Document());
  EXPECT_EQ(0, StateBits() & qd::composition_bits::kAll);
}

// A string that cannot be read, or for which no memory is left, is reported; the composition
// text stays until the next update.
TEST_F(ImeCompositionTest, AnUnreadableStringIsReportedAndTheOldTextStays) {
  struct Case {
    bool no_memory;
    DWORD error;  // the public form: number, area, extra byte 1, class
  };
  for (const Case c : {Case{false, 0x01012804u}, Case{true, 0x01012805u}}) {
    SetText(u"");
    ASSERT_TRUE(QdTestImeStartComposition(editor_));
    Compose(u"ab");
    (void)TakeError();
    // Armed after "ab" is in the document and the pending error has been taken, so the failure
    // hits the update to "abc".
    if (c.no_memory) QdTestFailAllocations(1, FALSE);
    else QdTestImeFailStrings(TRUE);
    Compose(u"abc");
    // Both switches are turned off whichever was armed, so that the later update in this round can
    // succeed.
    QdTestImeFailStrings(FALSE);
    QdTestFailAllocations(0, FALSE);
    EXPECT_EQ(c.error, TakeError()) << (c.no_memory ? "QDERR_IMENOMEMORY" : "QDERR_IMESTRING");
    EXPECT_EQ(u"ab", Document());
    Compose(u"abc");
    EXPECT_EQ(u"abc", Document()) << "the next update goes on";
    ASSERT_TRUE(QdTestImeCancel(editor_));
    EXPECT_EQ(u"", Document());
  }
}

TEST_F(ImeCompositionTest, NothingGoesIntoAReadOnlyPlace) {
  SetText(u"ab");
  PlaceCaret(1);
  // Set after the text is in place and cleared before the document is read. The input method's
  // start and commit still succeed in between; the editor just takes nothing from them.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x1; });
  ASSERT_TRUE(QdTestImeStartComposition(editor_));
  Compose(u"x");
  ASSERT_TRUE(QdTestImeCommit(editor_, u"X"));
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options &= ~0x1u; });
  EXPECT_EQ(u"ab", Document());
}

}  // namespace
