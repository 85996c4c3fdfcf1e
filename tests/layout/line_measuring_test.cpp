// Line measuring: tab advances, justification and the display advances laid onto the
// formatting positions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "layout/line_entry.h"
#include "layout/tab_alignment.h"
#include "layout/twips_mapping.h"
#include "line_layout_fixture.h"
#include "qdwin/test_kernel.h"

namespace qd::testing_layout {
namespace {

class LineMeasuringTest : public LineLayoutTest {};

// The tab takes what is left between the text start and the stop once the text behind it has its
// room: 2300 - 300 - 500 = 1500. Formatting and measuring must agree on the resulting width.
TEST_F(LineMeasuringTest, RightTabAdvanceLeavesRoomForTheTextBehindIt) {
  ParagraphFormat format = Default();
  format.left_indent = 300;
  format.tabs[0] = TabStop{kTabRight, 2300, 0};  // 2000 right of the text start
  for (int k = 1; k < kTabStopCount; ++k) format.tabs[k] = TabStop{0, kEmptyTabPosition, 0};
  SetText(u"\tabcde");
  SetFormat(1, format);
  FixedAdvances();
  LineFormatRecord record = Format(0);
  EXPECT_EQ(record.text_start, 300);
  EXPECT_EQ(record.text_width, 2000);  // the text ends at the stop
  ASSERT_EQ(kOk, Measure(&record));
  EXPECT_EQ(Advance(0), 1500);
  EXPECT_EQ(record.text_width, 2000);
}

TEST(Justification, BlanksBehindTheLastTabTakeTheWholeGapsOnly) {
  const std::u16string text = u"a b\tc d e f g";
  const int n = static_cast<int>(text.size());
  std::vector<int32_t> advances(n, 100), flags(n, kCharLeftToRight);
  const int32_t width = 100 * n;
  // Four blanks follow the tab, so each gets 10 / 4 = 2 twips and 2 remain. The blank before the
  // tab is left alone, and the function still returns the full target width although the advances
  // add up to less.
  EXPECT_EQ(JustifyLine(width + 10, width, text.data(), n, 11, advances.data(), flags.data(), 0), width + 10);
  for (int i = 0; i < n; ++i) {
    const bool stretched = i > 3 && text[i] == u' ';
    EXPECT_EQ(advances[i], stretched ? 102 : 100) << i;
  }
  EXPECT_EQ(std::accumulate(advances.begin(), advances.end(), 0), width + 8);  // 2 twips unused
  // A line without blanks spreads the gap over its characters, the last excepted.
  const std::u16string word = u"abcdef";
  std::vector<int32_t> letters(6, 100), letter_flags(6, kCharLeftToRight);
  // Five of the six letters share the gap of 50, 10 each.
  EXPECT_EQ(JustifyLine(650, 600, word.data(), 6, 11, letters.data(), letter_flags.data(), 0), 650);
  EXPECT_EQ(letters, (std::vector<int32_t>{110, 110, 110, 110, 110, 100}));
}

TEST_F(LineMeasuringTest, JustifiedLineStretchesAtLineBreakButNotAtParagraphMark) {
  ParagraphFormat format = Default();
  format.flags = static_cast<uint16_t>((format.flags & ~kAlignMask) | kAlignJustify);
  // The literal is split so that the hex escape does not take in the letters c behind it. The
  // first line ends at offset 5 on the line break, the second at 11 on the paragraph mark.
  SetText(u"aa bb\x0B" u"cc dd\nee");
  SetFormat(1, format);
  FixedAdvances();
  LineFormatRecord at_break = Format(0);
  ASSERT_EQ(at_break.line_end, 5);
  ASSERT_EQ(kOk, Measure(&at_break));
  EXPECT_EQ(at_break.text_width, 2880);
  // The line's only blank takes the whole gap: 2880 - 500 on top of its own 100. Advances are
  // indexed from the line's first shown character, so index 2 is the blank in the second line too.
  EXPECT_EQ(Advance(2), 100 + 2880 - 500);
  LineFormatRecord at_mark = Format(6);
  ASSERT_EQ(at_mark.line_end, 11);
  ASSERT_EQ(kOk, Measure(&at_mark));
  EXPECT_EQ(at_mark.text_width, 500);
  EXPECT_EQ(Advance(2), 100);
}

// Walks the fitted advances against the formatting positions.
void ExpectFitted(const std::vector<int32_t>& display, const std::vector<int32_t>& raw, int32_t pixel) {
  // Running sums are compared after every character, since equal totals alone would not show a
  // character drifting away in the middle of the line.
  int64_t d = 0, f = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    d += display[i];
    f += raw[i];
    EXPECT_LE(std::llabs(d - f), pixel) << "character " << i;
    EXPECT_GE(display[i], 0);
  }
  EXPECT_EQ(d, f);
}

TEST(DisplayFitting, AdvancesStayWithinOnePixelAndAddUpToTheFormattedWidth) {
  // Formatting advances of a 600 dpi device; display advances rounded up to 15-twip pixels.
  std::vector<int32_t> raw, display;
  for (int i = 0; i < 80; ++i) {
    const int32_t r = 96 + (i * 37) % 29;
    raw.push_back(r);
    // Integer division rounds up to whole pixels: 96 becomes 105. Every seventh character gets one
    // more pixel, so the first ends at 120.
    display.push_back((r + 14) / 15 * 15 + (i % 7 == 0 ? 15 : 0));
  }
  const int n = static_cast<int>(raw.size());
  std::vector<int32_t> flags(n, kCharLeftToRight);
  const int32_t difference = std::accumulate(raw.begin(), raw.end(), 0) - std::accumulate(display.begin(), display.end(), 0);
  ASSERT_LT(difference, -15 * 10);  // the display runs far ahead before fitting
  // The display advances are changed in place. The difference is negative when the display is
  // wider, and at 96 dpi and zoom 100 a pixel is 1440 / 96 = 15 twips, the tolerance checked
  // below.
  FitDisplayAdvances(difference, n, display.data(), raw.data(), flags.data(), 96, 100, false);
  ExpectFitted(display, raw, 15);
}

TEST_F(LineMeasuringTest, DisplayOfA96DpiScreenFollowsAPrinterFormattedLine) {
  QdTestLoadProfileText(u"[windows]\ndevice=Office Laser,winspool,LPT1:\n");
  HDC printer = AcquireFormattingIC(2);
  ASSERT_NE(printer, nullptr);
  const bool is_printer = GetDeviceCaps(printer, LOGPIXELSX) != 96;
  ReleaseFormattingIC(ic_);
  // The fixture formats with this context and releases it in TearDown, so the one it held is
  // released first.
  ic_ = printer;
  SetColumn(0, 20000);
  SetText(u"The quick brown fox jumps over the lazy dog again and again");
  // Called after SetText, which gives the runs its own font.
  UseFont(u"Arial", 217);
  LineFormatRecord record = Format(0);
  ASSERT_EQ(record.line_end, first()->length) << "one line";
  HDC screen = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  // With a display context given, measuring lays the screen's advances onto the formatted ones,
  // which stay readable through Raw for the comparison.
  ASSERT_EQ(kOk, Measure(&record, screen));
  const int n = ShownCount(record);
  std::vector<int32_t> display(positions_.begin(), positions_.begin() + n);
  std::vector<int32_t> raw(n);
  for (int i = 0; i < n; ++i) raw[i] = Raw(record, i);
  ExpectFitted(display, raw, 15);
  EXPECT_EQ(std::accumulate(display.begin(), display.end(), 0), record.measured_width);
  // When the context already has 96 dpi the checks above still hold, but they say little about
  // fitting, so the log records it.
  if (!is_printer) GTEST_LOG_(INFO) << "formatted on the display: no drift to correct";
  DeleteDC(screen);
}

}  // namespace
}  // namespace qd::testing_layout
