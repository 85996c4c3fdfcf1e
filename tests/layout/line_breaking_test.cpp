// Line breaking on real blocks: overlong words broken and clipped, hyphens and optional
// hyphens, tabs, East Asian breaks, line heights and the host's hyphenation answer.
#include <gtest/gtest.h>

#include <string>

#include "layout/east_asian_breaks.h"
#include "layout/hyphenation.h"
#include "layout/line_entry.h"
#include "layout/tab_alignment.h"
#include "line_layout_fixture.h"

namespace qd::testing_layout {
namespace {

// The tests mostly use the fixture's column of 2880 twips and its measurer of 100 twips per
// character, so 28 characters fit on a line and a 29th would end at 2900. Tests that need an early
// break narrow the column first.
class LineBreakingTest : public LineLayoutTest {
 protected:
  // Swaps only the alignment bits of paragraph 1 and writes the format back, so its other flags
  // survive and repeated calls do not mix alignments.
  void SetAlignment(uint16_t alignment) {
    ParagraphFormat format = FormatOf(1);
    format.flags = static_cast<uint16_t>((format.flags & ~kAlignMask) | alignment);
    SetFormat(1, format);
  }
};

TEST_F(LineBreakingTest, OverlongWordBreaksIntoLinesOfWhatFits) {
  SetText(std::u16string(500, u'a'));
  FixedAdvances();
  const std::vector<LaidOutLine> lines = LayOutAll();
  ASSERT_EQ(lines.size(), 18u);  // 17 lines of 28, then 24
  // The last line is left out because it holds the remainder, 500 - 17 * 28 = 24. Starts at exact
  // multiples of 28 also prove that no character is skipped between lines when the break falls
  // inside a word.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].start, static_cast<int>(28 * i));
    EXPECT_EQ(lines[i].end - lines[i].start, 28) << "line " << i;
  }
  EXPECT_EQ(lines.back().end - lines.back().start, 24);
  const LineFormatRecord first_line = Format(0);
  EXPECT_EQ(first_line.text_width, 2800);
  EXPECT_TRUE(first_line.flags & kLineEndsInWord);
}

// With the clip option the word is not carried on to further lines: 28 of its 500 characters are
// shown and 472 are hidden. Left alignment hides them at the end, right alignment at the start,
// and centring hides 472 / 2 = 236 at either end.
TEST_F(LineBreakingTest, ClippedOverlongWordHidesCharactersByAlignment) {
  SetText(std::u16string(500, u'a'));
  FixedAdvances();
  instance()->style_options |= kStyleClipWords;
  struct Case {
    uint16_t alignment;
    int first_shown, end_of_shown, hidden;
  } cases[] = {
      {kAlignLeft, 0, 28, 472},
      {kAlignRight, 472, 500, 472},   // the last characters stay visible
      {kAlignCentre, 236, 264, 236},  // both ends lose
  };
  for (const Case& c : cases) {
    SetAlignment(c.alignment);
    const LineFormatRecord record = Format(0);
    EXPECT_EQ(record.line_end, 500) << c.alignment;  // the whole word stays on the line
    EXPECT_EQ(record.first_shown, c.first_shown) << c.alignment;
    EXPECT_EQ(record.end_of_shown, c.end_of_shown) << c.alignment;
    // One field packs the alignment and the hidden count, so each is read through its own mask.
    // For centred text the count is that of one end, 236, not the total of 472.
    EXPECT_EQ(record.alignment_and_hidden & kHiddenCountMask, c.hidden) << c.alignment;
    EXPECT_EQ(record.alignment_and_hidden & kAlignMask, c.alignment);
  }
}

// Nine characters fit here. The line falls back to the blank at offset 2, and the next line starts
// behind that blank. "aaaa-bbbb" is then exactly 900 twips wide, which still counts as fitting.
TEST_F(LineBreakingTest, HyphenInWordIsNoBreakButOptionalHyphenIs) {
  SetColumn(0, 900);
  SetText(u"xx aaaa-bbbb");
  FixedAdvances();
  std::vector<LaidOutLine> lines = LayOutAll();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].end, 2);  // "xx": "xx aaaa-" would fit if 45 were a break
  EXPECT_EQ(lines[1].start, 3);
  EXPECT_EQ(lines[1].end, 12);
}

TEST_F(LineBreakingTest, OptionalHyphenBreaksAndShowsAHyphen) {
  SetColumn(0, 900);
  // The literal is split because a hex escape takes every hex digit that follows, and the letter b
  // is one.
  SetText(u"xx aaaa\x1F" u"bbbb");
  FixedAdvances();
  const LineFormatRecord record = Format(0);
  EXPECT_EQ(record.line_end, 7);  // at the optional hyphen
  EXPECT_TRUE(record.flags & kLineOptionalHyphen);
  EXPECT_FALSE(record.flags & kLineEndsInWord);
  EXPECT_EQ(record.text_width, 800);  // "xx aaaa" and the hyphen drawn
  EXPECT_EQ(record.end_mark_width, 100);
  // The optional hyphen at offset 7 belongs to neither line's text: the next line starts at 8,
  // just as a blank at a break is passed over.
  EXPECT_EQ(NextLineStart(record, first()->chars(), first()->length), 8);
  // Where it fits, the optional hyphen is not shown and the word runs on.
  SetColumn(0, 2880);
  const LineFormatRecord whole = Format(0);
  EXPECT_EQ(whole.line_end, 12);
  EXPECT_FALSE(whole.flags & kLineOptionalHyphen);
}

// The first tab moves from 200 to the stop at 500 and "cd" reaches 700. No stop lies beyond that,
// so the second tab, at offset 5, acts as the line's end and is itself skipped.
TEST_F(LineBreakingTest, TabWithoutStopBeforeRightLimitEndsTheLine) {
  ParagraphFormat format = Default();
  format.tabs[0] = TabStop{kTabLeft, 500, 0};
  // The remaining entries are marked empty, so the stop at 500 is the only one the line can use.
  for (int k = 1; k < kTabStopCount; ++k) format.tabs[k] = TabStop{0, kEmptyTabPosition, 0};
  SetText(u"ab\tcd\tef");
  SetFormat(1, format);
  FixedAdvances();
  const LineFormatRecord record = Format(0);
  EXPECT_EQ(record.line_end, 5);  // the second tab ends the line
  EXPECT_EQ(record.used_tab_stops, 1);
  EXPECT_EQ(record.text_width, 700);  // stop at 500, "cd" behind it
  EXPECT_EQ(NextLineStart(record, first()->chars(), first()->length), 6);
}

// The thousands separator decides which mark counts as the decimal point. With a comma it is the
// full stop, and ".56" behind the stop gives 2000 + 300. With a full stop it is the comma, and
// ",234.56" gives 2000 + 700.
TEST_F(LineBreakingTest, DecimalTabAlignsAtTheDecimalPointByTheThousandsSeparator) {
  ParagraphFormat format = Default();
  format.tabs[0] = TabStop{kTabDecimal, 2000, 0};
  for (int k = 1; k < kTabStopCount; ++k) format.tabs[k] = TabStop{0, kEmptyTabPosition, 0};
  SetText(u"\t1,234.56");
  SetFormat(1, format);
  FixedAdvances();
  struct Case {
    WCHAR separator;
    int align_index;  // the character that lands on the stop
    int32_t width;
  } cases[] = {{u',', 6, 2300}, {u'.', 2, 2700}};
  for (const Case& c : cases) {
    GetModuleState().thousands_separator = c.separator;
    LineFormatRecord record = Format(0);
    EXPECT_EQ(record.text_width, c.width) << char(c.separator);
    // Formatting yields the width only; the advances summed below are read after measuring has
    // filled the position buffer. In the comma case the tab takes 1500 and "1,234" the other 500.
    ASSERT_EQ(kOk, Measure(&record));
    int32_t x = record.text_start;
    for (int i = 0; i < c.align_index; ++i) x += Advance(i);
    EXPECT_EQ(x, 2000) << char(c.separator);
  }
}

// Six characters fit in 650 twips. With breaks between ideographs the line is filled up to offset
// 6. As one word the six ideographs would end at 900, so the line goes back to the blank at offset
// 2.
TEST_F(LineBreakingTest, EastAsianRunsBreakAfterIdeographsOnlyOnMultiByteSystems) {
  SetColumn(0, 650);
  SetText(u"ab \u65E5\u672C\u8A9E\u65E5\u672C\u8A9E");
  FixedAdvances();
  GetModuleState().single_byte_code_page = 0;
  EXPECT_EQ(Format(0).line_end, 6);  // "ab" and three ideographs
  GetModuleState().single_byte_code_page = 1;
  EXPECT_EQ(Format(0).line_end, 2);  // the ideographs are one word
}

TEST(EastAsianBreaks, BreakAfterCharacterRules) {
  struct Case {
    std::u16string text;
    bool breaks;
  } cases[] = {
      {u"\u65E5\u672C", true},   // ideograph before ideograph
      {u"\u65E5\u3002", false},  // never before closing punctuation
      {u"\u3002\u65E5", true},   // after closing punctuation
      {u"\u30AB\u30CA", true},   // katakana
      {u"a\u65E5", false},
      {u"\u65E5", true},         // at the end of the text
      {u"),", true},
  };
  // The function gets a pointer and no length, so the terminating null from c_str() is what stands
  // for the end of the text in the one-character case.
  for (const Case& c : cases) EXPECT_EQ(IsBreakAfterChar(c.text.c_str()), c.breaks);
}

// The state adds up the widths placed since the tab, so the calls must follow the order of the
// words and share one state.
TEST(TabAlignment, PendingAlignmentsPlaceWordsUntilTheFreeSpaceIsUsed) {
  TabState centred{};
  centred.pending = kTabCentred;
  centred.free_space = 300;
  centred.stop_x = 1000;
  int32_t x = AdvancePendingTab(1000, 200, false, &centred);  // centred on the stop
  EXPECT_EQ(x, 1100);
  // The text can grow left by 300 at most, so its 800 twips start at 700 and end at 1500. From
  // here on nothing is pending.
  x = AdvancePendingTab(x, 600, false, &centred);  // 800 / 2 > 300: alignment ends
  EXPECT_EQ(x, 1000 + 800 - 300);
  EXPECT_EQ(centred.pending, 0);

  TabState right{};
  right.pending = kTabRight;
  right.free_space = 500;
  x = AdvancePendingTab(2000, 400, false, &right);
  EXPECT_EQ(x, 2000);
  // While the free space lasts, right-aligned words push the text to the left and x stays put.
  // Only the excess, 700 - 500, moves it; the word after that adds its full width.
  x = AdvancePendingTab(x, 300, false, &right);  // 700 > 500: grows by 200
  EXPECT_EQ(x, 2200);
  EXPECT_EQ(AdvancePendingTab(x, 100, false, &right), 2300);
}

// The high bit of the spacing marks a height in twips, and flag 0x2 makes that height exact
// instead of a minimum. Without the high bit the value is a percentage of the font's single
// height.
TEST_F(LineBreakingTest, LineHeightsFollowSpacingRulesAndParagraphSpaces) {
  MakeParagraphs({u"first", u"second"});
  UseFont(u"Courier New", 400);
  const TEXTMETRICW tm = MetricsOf(first()->Run(1).font_id);
  const int32_t single = tm.tmHeight + tm.tmExternalLeading;
  // The font must be taller than 240 twips, or the exact and the at-least case would give the same
  // height and prove nothing.
  ASSERT_GT(single, 240);
  struct Case {
    int16_t spacing;
    uint16_t flags;
    int32_t height;
  } cases[] = {
      {static_cast<int16_t>(0x8000 | 240), 0x2, 240},     // exact
      {static_cast<int16_t>(0x8000 | 240), 0, single},    // at least
      {static_cast<int16_t>(0x8000 | 2000), 0, 2000},     // at least, larger than single
      {150, 0, single * 150 / 100},                        // proportional
  };
  for (const Case& c : cases) {
    for (uint16_t p = 1; p <= 2; ++p) {
      // Starting from the default format in each round keeps the exact flag of the first case out
      // of the later ones.
      ParagraphFormat format = Default();
      format.line_spacing = c.spacing;
      format.flags = static_cast<uint16_t>(format.flags | c.flags);
      format.space_before = 100;
      format.space_after = 50;
      SetFormat(p, format);
    }
    // The second paragraph starts at offset 6, behind five letters and the paragraph mark. Its
    // height includes both spaces, 100 + 50, while the document's first line below gets only the
    // 50 after it.
    const LineFormatRecord second = Format(6, 5000);
    EXPECT_EQ(second.bottom - second.top, c.height + 100 + 50) << c.spacing;
    EXPECT_EQ(second.text_top, 5000 + 100 + tm.tmExternalLeading);
    const LineFormatRecord document_first = Format(0, 0);
    EXPECT_EQ(document_first.bottom - document_first.top, c.height + 50) << "no space before the first paragraph";
    EXPECT_TRUE(document_first.flags & kLineFirstOfParagraph);
  }
}

// The host's answers to the hyphenation callback, and what it was asked.
struct HyphenationCall {
  std::u16string word;
  int fit = 0, length = 0, calls = 0;
  int answer = 0;
};
// The callback is a plain function without a context argument, so the test reaches its record
// through this one static object. It outlives a test and has to be reset before use.
HyphenationCall& Call() {
  static HyphenationCall call;
  return call;
}
INT Hyphenate(const WCHAR* word, INT fit, INT length, INT zero1, INT zero2, INT /*language*/) {
  // Assigning to the string copies the word up to its null, so the test can compare it after the
  // call has returned.
  Call().word = word;
  Call().fit = fit;
  Call().length = length;
  ++Call().calls;
  EXPECT_EQ(zero1, 0);
  EXPECT_EQ(zero2, 0);
  return Call().answer;
}

// An answer is the number of letters to keep on the line. Here 3 puts the break at 3 + 3 = 6, and
// since the hyphen is drawn and not stored, the next line starts at 6 too.
TEST_F(LineBreakingTest, HyphenationTakesOnlySoundAnswersOfTheHost) {
  SetColumn(0, 900);
  SetText(u"xx abcdefghij");
  FixedAdvances();
  instance()->hyphenation_callback = Hyphenate;
  instance()->style_options |= kStyleAutoHyphenation;
  Call() = HyphenationCall{};
  Call().answer = 3;
  LineFormatRecord record = Format(0);
  EXPECT_EQ(Call().word, u"abcdefghij");
  EXPECT_EQ(Call().fit, 5);  // 900 - "xx" - the hyphen leaves 600: blank and five letters
  EXPECT_EQ(Call().length, 10);
  EXPECT_EQ(record.line_end, 6);
  EXPECT_TRUE(record.flags & kLineHyphenated);
  EXPECT_EQ(record.text_width, 700);  // "xx abc" and the hyphen
  EXPECT_EQ(record.end_mark_width, 100);
  EXPECT_EQ(NextLineStart(record, first()->chars(), first()->length), 6);
  // Zero and negative answers keep no letter, 6 is more than the five that fit, and 10 and above
  // leave nothing to carry over. Each falls back to the blank.
  for (int bad : {0, -1, 6, 10, 11, 1000}) {
    Call().answer = bad;
    record = Format(0);
    EXPECT_EQ(record.line_end, 2) << "answer " << bad;  // after "xx", as without hyphenation
    EXPECT_FALSE(record.flags & kLineHyphenated) << "answer " << bad;
  }
  instance()->style_options &= ~kStyleAutoHyphenation;
  // The callback stays installed, so an unchanged count shows that the style option alone keeps it
  // from being asked.
  const int calls = Call().calls;
  EXPECT_EQ(Format(0).line_end, 2);
  EXPECT_EQ(Call().calls, calls);  // automatic hyphenation off: not asked
}

TEST_F(LineBreakingTest, WordWidthCacheAnswersExactlyWhatMeasuringDoes) {
  SetText(u"cached words in cached lines");
  // Emptied first, so that the first span below has to be measured and the second can come from
  // the cache.
  ClearWordWidthCache();
  MeasureContext context{};
  InitMeasureContext(&context, ic_, MeasureContextSignature(ic_), first()->runs.data(), first()->run_count(), first()->chars());
  LineMetrics metrics{};
  // The font selected in the context is remembered and put back after the spans, as measuring may
  // leave the run's font selected.
  HGDIOBJ before = GetCurrentObject(ic_, OBJ_FONT);
  const int32_t missed = MeasureTextSpan(6, 12, &context, &metrics, nullptr, nullptr);  // " words"
  const int32_t hit = MeasureTextSpan(6, 12, &context, &metrics, nullptr, nullptr);
  SelectObject(ic_, before);
  const SIZE size = ExtentOf(first()->Run(1).font_id, first()->chars() + 6, 6);
  EXPECT_EQ(missed, size.cx);
  EXPECT_EQ(hit, size.cx);
  EXPECT_GE(GetWordWidthCacheStats().hits, 1u);
  // Another font never hits the first font's widths.
  UseFont(u"Courier New", 400);
  // The context is set up again because UseFont has replaced the font ids in the runs it was built
  // from.
  InitMeasureContext(&context, ic_, MeasureContextSignature(ic_), first()->runs.data(), first()->run_count(), first()->chars());
  const SIZE larger = ExtentOf(first()->Run(1).font_id, first()->chars() + 6, 6);
  // The widths must differ, or a wrong hit on the first font's entry would go unnoticed.
  EXPECT_GT(larger.cx, size.cx);
  HGDIOBJ old = GetCurrentObject(ic_, OBJ_FONT);
  EXPECT_EQ(MeasureTextSpan(6, 12, &context, &metrics, nullptr, nullptr), larger.cx);
  SelectObject(ic_, old);
}

}  // namespace
}  // namespace qd::testing_layout
