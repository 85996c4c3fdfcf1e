// Line painting over a real editor window of the component linked into the test: one line
// of the window's first block, with a position map made by the test, painted onto a canvas or
// into an SVG document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/module_startup.h"
#include "core/module_state.h"
#include "layout/formatting_ic_cache.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_measuring.h"
#include "layout/line_position_map.h"
#include "qd34.h"
#include "render/control_marks.h"
#include "render/line_painting.h"
#include "render/range_field_highlights.h"
#include "fields/range_field_list.h"
#include "render/line_paint_context.h"
#include "render_test_support.h"
#include "store/text_block.h"

namespace {

using rendertest::Canvas;
using rendertest::CountOccurrences;
using rendertest::SvgDocument;

// Paints a single line whose geometry is made by hand, so that the expected positions can be
// worked out exactly. WithLine locks the window's instance, describes the first line of its first
// block with fixed advances, and passes everything to a callback. LineSvg and LinePixels use it to
// return the painted result as SVG text or as pixels, in which the tests look for marks, colours
// and x positions. Text starts at x 100 and characters are 200 wide by default, so character n
// starts at 100 + 200 * n. The last two tests check the display text directly, without painting.
constexpr int32_t kAdvance = 200;
const char kMiddleDot[] = "\xC2\xB7";   // 183
const char kPilcrow[] = "\xC2\xB6";     // 182
const char kRegistered[] = "\xC2\xAE";  // 174, the tab arrow in the Symbol font

class LinePainting : public ::testing::Test {
 protected:
  void SetUp() override {
    // Besides giving a clean start, this undoes the separators that the number cell test writes
    // into the module state.
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    window_ = CreateWindowExW(0, u"QD34", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 200, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    qd::ShutdownModule();
  }

  void SetText(const char16_t* text) {
    SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }

  // Runs f on the locked instance with the first block's first line described and measured
  // (every character kAdvance wide; advances overridden by `advances`).
  void WithLine(const std::vector<int32_t>& advances, const std::function<void(qd::CEditorInstance*, qd::CTextBlock*,
                                                                              qd::LineFormatRecord&, qd::TextBlockAccess&)>& f) {
    // The window's extra bytes at offset 0 hold the global memory handle of its instance; the
    // pointer is valid only between GlobalLock and GlobalUnlock.
    auto handle = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(window_, 0));
    ASSERT_NE(handle, nullptr);
    auto* instance = static_cast<qd::CEditorInstance*>(GlobalLock(handle));
    ASSERT_NE(instance, nullptr);
    qd::CTextBlock* block = instance->first_block;
    ASSERT_NE(block, nullptr);
    // Ends as the number of characters before the first 10, or as the block's length when there is
    // none, so the line end itself is never among the shown characters.
    int end = 0;
    while (end < block->length && block->chars()[end] != 10) ++end;
    qd::LineFormatRecord line{};
    line.line_index = 1;
    line.paragraph = 1;
    line.text_start = 100;
    line.indent_start = 100;
    line.box_left = 0;
    line.box_right = 8000;
    line.top = 0;
    line.text_top = 0;
    line.text_height = 300;
    line.bottom = 300;
    line.paint_bottom = 300;
    line.ascent = 240;
    line.end_mark_width = 150;
    line.flags = qd::kLineFirstOfParagraph;
    line.first_shown = 0;
    line.end_of_shown = end;
    line.line_end = end;
    // The map holds five values for each character and one more set for the end mark at index end.
    // Assigning zeros also removes what a previous, perhaps longer, line left behind.
    map_.assign(static_cast<size_t>(5 * (end + 1)), 0);
    int32_t* logical = qd::LogicalAdvances(map_.data(), end);
    int32_t* flags = qd::CharFlags(map_.data(), end);
    int32_t width = 0;
    for (int i = 0; i < end; ++i) {
      // The given advances replace the default from the first character on; the rest keep 200. For
      // "a\tb" the list {200, 400, 200} widens only the tab.
      logical[i] = i < static_cast<int>(advances.size()) ? advances[static_cast<size_t>(i)] : kAdvance;
      qd::RawAdvances(map_.data(), end)[i] = logical[i];
      flags[i] = qd::kCharLeftToRight;
      width += logical[i];
    }
    // An empty line has no segment, and end - 1 would lie before the array. On a line of one
    // character both flags land on the same entry.
    if (end > 0) {
      flags[0] |= qd::kCharSegmentFirst;
      flags[end - 1] |= qd::kCharSegmentLast;
    }
    // The end mark has its own slot behind the text, and its 150 is not counted in text_width.
    logical[end] = line.end_mark_width;
    flags[end] = 1;
    // This call gets nothing but the map, so the advances and flags must be in place before it.
    qd::BuildVisualOrder(map_.data(), end);
    line.text_width = width;
    qd::TextBlockAccess access{};
    access.positions = map_.data();
    access.text = block->chars();
    access.text_length = block->length;
    // The callback runs while the instance is locked and must not keep any of its arguments. A
    // failed assertion inside it returns only from the callback, so the unlock below still
    // happens.
    f(instance, block, line, access);
    GlobalUnlock(handle);
  }

  // The SVG of the line with the display bits, asking for screen marks in export or not.
  std::string LineSvg(uint16_t display_bits, bool screen_marks, std::vector<int32_t> advances = {}) {
    std::string svg;
    WithLine(advances, [&](qd::CEditorInstance* instance, qd::CTextBlock* block, qd::LineFormatRecord& line,
                           qd::TextBlockAccess& access) {
      instance->control_char_bits = display_bits;
      // An SVG target shows control marks only when this request bit is set as well as the display
      // bits. It is cleared after painting so that it does not stay on the instance.
      instance->layout_request_bits = screen_marks ? static_cast<uint32_t>(qd::kRequestScreenMarks) : 0u;
      SvgDocument doc;
      HDC ic = qd::GetFormattingIC(instance);
      qd::PaintLine(doc.get(), ic, line, &access, instance, block, qd::kDrawSvg, 0, nullptr, window_);
      qd::ReleaseFormattingIC(ic);
      instance->layout_request_bits = 0;
      svg = doc.Text();
    });
    return svg;
  }

  // The pixels of the line painted on a GDI target at 1 twip a pixel.
  std::vector<COLORREF> LinePixels(uint32_t target, uint16_t display_bits, uint32_t requests = 0) {
    std::vector<COLORREF> pixels;
    WithLine({}, [&](qd::CEditorInstance* instance, qd::CTextBlock* block, qd::LineFormatRecord& line,
                     qd::TextBlockAccess& access) {
      instance->control_char_bits = display_bits;
      instance->layout_request_bits = requests;
      // The canvas is as high as the line box. Three characters end at 100 + 3 * 200 = 700, and
      // the end mark at 850, well inside the 1600 pixels.
      Canvas canvas(1600, 300);
      HDC ic = qd::GetFormattingIC(instance);
      qd::PaintLine(canvas.dc(), ic, line, &access, instance, block, target, 0, nullptr, window_);
      qd::ReleaseFormattingIC(ic);
      instance->layout_request_bits = 0;
      pixels = canvas.Pixels();
    });
    return pixels;
  }

  HWND window_ = nullptr;
  std::vector<int32_t> map_;
};

// Counts the pixels that differ from white, so it relies on the canvas having a white background.
int Ink(const std::vector<COLORREF>& pixels) {
  int n = 0;
  for (COLORREF c : pixels) n += c != 0xFFFFFF ? 1 : 0;
  return n;
}

TEST_F(LinePainting, SetControlCharsAnswersOneAndStoresTheBits) {
  EXPECT_EQ(SendMessageW(window_, QDM_SETCONTROLCHARS, 0x0005, 0), 1);
  auto handle = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(window_, 0));
  auto* instance = static_cast<qd::CEditorInstance*>(GlobalLock(handle));
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->control_char_bits, 0x0005);
  GlobalUnlock(handle);
}

TEST_F(LinePainting, ControlMarksForBlanksAndParagraphMarks) {
  SetText(u"a b\r\nc");
  const std::string marks = LineSvg(qd::kShowSpaces | qd::kShowParagraphMarks, true);
  // "a b" holds one blank, so there is one dot. There is one paragraph mark as well, because only
  // the first line is described and the paragraph with "c" is not painted.
  EXPECT_EQ(CountOccurrences(marks, kMiddleDot), 1) << marks;
  EXPECT_EQ(CountOccurrences(marks, kPilcrow), 1) << marks;
  EXPECT_EQ(CountOccurrences(LineSvg(qd::kShowSpaces, true), kPilcrow), 0);
  const std::string no_marks = LineSvg(qd::kShowSpaces | qd::kShowParagraphMarks, false);
  EXPECT_EQ(CountOccurrences(no_marks, kMiddleDot), 0) << "exports show marks only when asked";
  EXPECT_EQ(CountOccurrences(no_marks, kPilcrow), 0);
  EXPECT_NE(no_marks.find(">a b<"), std::string::npos) << "blanks are painted as blanks: " << no_marks;
}

TEST_F(LinePainting, ScreenShowsMarksAndThePrinterNever) {
  SetText(u"a b\r\nc");
  const int bits = qd::kShowSpaces | qd::kShowParagraphMarks;
  // On the screen it is enough that the marks add ink, but for the printer the two pictures must
  // match pixel by pixel.
  EXPECT_GT(Ink(LinePixels(qd::kDrawScreen, bits)), Ink(LinePixels(qd::kDrawScreen, 0)));
  EXPECT_EQ(LinePixels(qd::kDrawPrinter, bits), LinePixels(qd::kDrawPrinter, 0));
}

TEST_F(LinePainting, PrinterPrintsColouredTextBlackUnlessAskedForColour) {
  SetText(u"WWW");
  auto handle = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(window_, 0));
  auto* instance = static_cast<qd::CEditorInstance*>(GlobalLock(handle));
  ASSERT_NE(instance, nullptr);
  // A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red. The whole text is taken to
  // be in the first run.
  instance->first_block->runs[0].text_color = 0x0000FF;
  GlobalUnlock(handle);
  // Only exact matches count, so blended pixels at the edges of letters are ignored.
  auto count = [](const std::vector<COLORREF>& pixels, COLORREF colour) {
    int n = 0;
    for (COLORREF c : pixels) n += c == colour ? 1 : 0;
    return n;
  };
  const std::vector<COLORREF> black = LinePixels(qd::kDrawPrinter, 0);
  EXPECT_EQ(count(black, 0x0000FF), 0);
  EXPECT_GT(count(black, 0x000000), 0);
  const std::vector<COLORREF> colour = LinePixels(qd::kDrawPrinter, 0, qd::kRequestPrintInColour);
  EXPECT_GT(count(colour, 0x0000FF), 0);
  EXPECT_GT(count(LinePixels(qd::kDrawScreen, 0), 0x0000FF), 0);
}

TEST_F(LinePainting, TabArrowSitsByTheTabAdvance) {
  struct Case {
    int32_t advance;
    int32_t offset;  // of the arrow from the tab's start
  };
  // The offsets agree with half of what the advance has beyond 200: (400 - 200) / 2 = 100, and
  // (201 - 200) / 2 = 0 in whole numbers. A tab narrower than that puts the arrow at its start
  // instead of left of it.
  for (Case c : {Case{400, 100}, Case{150, 0}, Case{201, 0}}) {
    SetText(u"a\tb");
    const std::string svg = LineSvg(qd::kShowTabs, true, {kAdvance, c.advance, kAdvance});
    const size_t arrow = svg.find(std::string(">") + kRegistered + "<");
    ASSERT_NE(arrow, std::string::npos) << svg;
    // Searching backwards from the arrow finds the start of its own element, so the x of a
    // neighbouring letter cannot satisfy the check.
    const size_t element = svg.rfind("<text", arrow);
    // The leading blank and the closing quote keep other attributes ending in x, and longer
    // numbers, from matching. For the tab of 400 the value is 100 + 200 + 100 = 400.
    const std::string x = " x=\"" + std::to_string(100 + kAdvance + c.offset) + "\"";
    EXPECT_NE(svg.substr(element, arrow - element).find(x), std::string::npos)
        << c.advance << ": " << svg.substr(element, arrow - element);
  }
}

// A comment over "b c" and a caret inside it: the comment shows in red at its alpha 30 (no
// author named: the current user's); with the caret elsewhere a list shown only at the caret
// shows nothing.
TEST_F(LinePainting, CommentAtTheCaretIsHighlightedInRed) {
  SetText(u"a b c");
  auto highlight = [&](uint16_t caret_offset) {
    std::string svg;
    WithLine({}, [&](qd::CEditorInstance* instance, qd::CTextBlock* block, qd::LineFormatRecord& line,
                     qd::TextBlockAccess& access) {
      qd::RangeFieldList* comments = instance->range_fields[5];
      ASSERT_NE(comments, nullptr);
      // The entries must stay memory from new[], because the second call of this lambda deletes
      // the array that the first one installed.
      delete[] comments->entries;
      // In "a b c" the range from 2 up to but not including 5 covers "b c". The caret at 3 is
      // inside it and the caret at 0 is outside.
      comments->entries = new qd::RangeFieldEntry[1]{{2, 5, 0x408, -1}};  // list display, automatic colour
      comments->count = 1;
      comments->capacity = 1;
      instance->caret.block = block;
      instance->caret.offset = caret_offset;
      instance->layout_request_bits = qd::kRequestScreenMarks;
      SvgDocument doc;
      HDC ic = qd::GetFormattingIC(instance);
      qd::PaintLine(doc.get(), ic, line, &access, instance, block, qd::kDrawSvg, 0, nullptr, window_);
      const qd::LinePaintContext context = qd::MakeLinePaintContext(doc.get(), ic, line, &access, instance, block,
                                                                    qd::kDrawSvg, 0, nullptr, window_);
      // The highlights come from this separate step, which needs a paint context made from the
      // same line, map and target as the text.
      qd::PaintLineRangeFields(context);
      qd::ReleaseFormattingIC(ic);
      instance->layout_request_bits = 0;
      svg = doc.Text();
    });
    return svg;
  };
  const std::string at_caret = highlight(3);
  // Alpha 30 of 255 is 0.1176, and the search stops after three decimals so that the number of
  // digits written does not matter.
  EXPECT_NE(at_caret.find("fill=\"#ff0000\" fill-opacity=\"0.117"), std::string::npos) << at_caret;
  // The range starts at character 2, so x is 100 + 2 * 200 = 500, and its three characters make it
  // 600 wide.
  const std::string x = " x=\"" + std::to_string(100 + 2 * kAdvance) + "\"";
  EXPECT_NE(at_caret.find(x + " y=\"0\" width=\"" + std::to_string(3 * kAdvance) + "\""), std::string::npos)
      << at_caret;
  EXPECT_EQ(highlight(0).find("#ff0000"), std::string::npos);
}

// Under protection with regions in force a region of another user is not shown; an unnamed
// one, and every region of an unprotected document, is.
TEST_F(LinePainting, RegionsOfOtherUsersAreHiddenUnderProtection) {
  SetText(u"a b c d e");
  // The explicit length keeps the embedded null, so with the string's own terminator the names end
  // in two nulls. Building it from the literal alone would stop at the first.
  const std::u16string ann(u"Ann\0", 4);
  SendMessageW(window_, QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(ann.c_str()));
  auto add = [&](int32_t start, const char16_t* name) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = 1;
    info.start = start;
    info.length = 2;
    info.flags = 0x0002;  // always shown
    info.name = const_cast<WCHAR*>(name);
    return SendMessageW(window_, QDM_ADDRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info));
  };
  // The shift binds tighter than the bitwise or, so the expected answer is 0x10001 for both
  // regions.
  ASSERT_EQ(add(0, u"Bob"), 1 << 16 | 1);
  ASSERT_EQ(add(4, nullptr), 1 << 16 | 1);
  auto paint = [&]() {
    std::string svg;
    WithLine({}, [&](qd::CEditorInstance* instance, qd::CTextBlock* block, qd::LineFormatRecord& line,
                     qd::TextBlockAccess& access) {
      // The request bit is needed here too, since the regions are painted into an SVG target.
      instance->layout_request_bits = qd::kRequestScreenMarks;
      SvgDocument doc;
      HDC ic = qd::GetFormattingIC(instance);
      const qd::LinePaintContext context = qd::MakeLinePaintContext(doc.get(), ic, line, &access, instance, block,
                                                                    qd::kDrawSvg, 0, nullptr, window_);
      qd::PaintLineRangeFields(context);
      qd::ReleaseFormattingIC(ic);
      instance->layout_request_bits = 0;
      svg = doc.Text();
    });
    return svg;
  };
  const std::string bob_x = " x=\"100\"";
  // The unnamed region starts at character 4, at x 100 + 4 * 200 = 900, so the two regions can be
  // told apart by their position alone.
  const std::string unnamed_x = " x=\"" + std::to_string(100 + 4 * kAdvance) + "\"";
  const std::string open = paint();
  EXPECT_NE(open.find(bob_x), std::string::npos) << open;
  EXPECT_NE(open.find(unnamed_x), std::string::npos) << open;
  // Both regions were found before this point, so a missing one afterwards is due to the
  // protection. The user is "Ann", which makes "Bob" another user's region, while the unnamed one
  // stays.
  ASSERT_EQ(SendMessageW(window_, QDM_SETPROTECTION, 0x0008, 0), 1);
  const std::string guarded = paint();
  EXPECT_EQ(guarded.find(bob_x), std::string::npos) << guarded;
  EXPECT_NE(guarded.find(unnamed_x), std::string::npos) << guarded;
}

TEST_F(LinePainting, OptionalHyphenIsABlankInsideAndAHyphenAtTheEnd) {
  // Code 31 is the optional hyphen. With four characters shown, the one at index 1 becomes a blank
  // and the one at index 3, the last shown, becomes a hyphen.
  const WCHAR text[] = {u'a', 31, u'b', 31, 0};
  qd::LineFormatRecord line{};
  line.first_shown = 0;
  line.end_of_shown = 4;
  WCHAR display[5] = {};
  qd::BuildDisplayText(text, line, nullptr, false, display);
  EXPECT_EQ(std::u16string(display, 4), u"a b-");
  line.flags = qd::kLineHyphenated;
  line.end_of_shown = 3;
  qd::BuildDisplayText(text, line, nullptr, false, display);
  // Only "a", 31 and "b" are shown now, and the added hyphen is written at index end_of_shown. The
  // buffer therefore needs room for one character more than the line shows.
  EXPECT_EQ(display[3], u'-') << "the hyphen added by line breaking stands behind the line";
}

TEST_F(LinePainting, NumberCellsExchangeTheSeparatorsOfTheLocale) {
  const WCHAR text[] = u"1,234.5";
  qd::LineFormatRecord line{};
  line.end_of_shown = 7;
  WCHAR display[8] = {};
  qd::GetModuleState().decimal_separator = u',';
  qd::GetModuleState().thousands_separator = u'.';
  qd::BuildDisplayText(text, line, nullptr, true, display);
  // The stored comma becomes the thousands separator and the stored point the decimal separator.
  // Both are exchanged in one pass over the text, as replacing one after the other would merge
  // them.
  EXPECT_EQ(std::u16string(display, 7), u"1.234,5");
  qd::BuildDisplayText(text, line, nullptr, false, display);
  EXPECT_EQ(std::u16string(display, 7), u"1,234.5") << "outside number cells as stored";
}

}  // namespace
