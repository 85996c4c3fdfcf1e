// Paragraph frames and the column separator, painted at one twip a pixel with a pixel step
// of 15 and read back from the canvas.
#include <gtest/gtest.h>

#include "format/paragraph_format.h"
#include "format/section_geometry.h"
#include "layout/line_entry.h"
#include "render/frame_bars.h"
#include "render/line_paint_context.h"
#include "render/paragraph_frames.h"
#include "render_test_support.h"
#include "store/paragraph_entry.h"
#include "store/paragraph_format_pool.h"

namespace {

using rendertest::Canvas;

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

// The fixture calls the painters directly, with no editor window: Format puts paragraph formats
// into the shared pool, and PaintBorders and Context build by hand the line and context that
// layout would otherwise supply. The canvas gives the target DC, while ic_ is a separate
// information context on the display.
class ParagraphFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ic_ = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    // The instance is raw zeroed memory with no constructor run, so each field a test does not set
    // reads as zero. The block is moveable: instance_ holds only while the lock does, until
    // TearDown.
    memory_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(qd::CEditorInstance));
    instance_ = static_cast<qd::CEditorInstance*>(GlobalLock(memory_));
    instance_->zoom = 100;
  }
  void TearDown() override {
    // Format adds an entry on each call, so there is one release for each intern, even if two
    // calls should get the same id.
    for (uint16_t id : ids_) (void)qd::ReleaseParagraphFormat(id);
    GlobalUnlock(memory_);
    GlobalFree(memory_);
    DeleteDC(ic_);
  }

  // Interns a default format changed only in its frame and indents. Indents count inwards from the
  // line box, so 100 and 100 in a box of 0 to 400 put the frame at 100 to 300.
  int16_t Format(uint16_t frame, int16_t left, int16_t right) {
    qd::ParagraphFormat format{};
    qd::InitDefaultParagraphFormat(&format, false);
    format.frame_flags = frame;
    format.frame_line_width = 15;
    format.left_indent = left;
    format.right_indent = right;
    format.list_format.frame_line_color = kBlack;
    const uint32_t id = qd::InternParagraphFormat(&format, 0);
    // The id is the low 16 bits of the answer, and zero there counts as a failure.
    EXPECT_NE(id & 0xFFFF, 0u);
    ids_.push_back(static_cast<uint16_t>(id));
    return static_cast<int16_t>(id);
  }

  // Paragraph `index` (1-based) of the entries as one line from top to bottom.
  void PaintBorders(Canvas& canvas, const qd::ParagraphEntry* entries, uint16_t count, uint16_t index, int32_t top,
                    int32_t bottom) {
    qd::LineFormatRecord line{};
    line.line_index = index;
    line.paragraph = index;
    line.flags = qd::kLineFirstOfParagraph | qd::kLineFramed;
    // Entries are 1-based and include their last position: the paragraph 1 to 5 gives a line_end
    // of 4.
    line.line_end = entries[index - 1].end - 1;
    line.box_left = 0;
    line.box_right = 400;
    line.top = top;
    line.bottom = bottom;
    qd::LinePaintContext context = Context(canvas, line, nullptr);
    context.y_offset = top;
    qd::PaintParagraphBorders(context, entries, count);
  }

  // The context keeps the address of the line, so the line must outlive it; callers hold it in a
  // local variable.
  qd::LinePaintContext Context(Canvas& canvas, const qd::LineFormatRecord& line, const qd::SectionGeometry* geometry) {
    return qd::LinePaintContext{canvas.dc(), ic_,      &line, nullptr, instance_, nullptr, qd::kDrawMetafile,
                                line.top,    geometry, nullptr, nullptr, false,     0,       15,
                                15,          nullptr,  0};
  }

  HDC ic_ = nullptr;
  HGLOBAL memory_ = nullptr;
  qd::CEditorInstance* instance_ = nullptr;
  std::vector<uint16_t> ids_;
};

TEST_F(ParagraphFrames, BoxedNeighboursWithEqualIndentsShareOneFrame) {
  const int16_t box = Format(qd::kFrameBox, 100, 100);
  const qd::ParagraphEntry boxed[] = {{box, 1, 5, 0, nullptr}, {box, 6, 10, 0, nullptr}};
  Canvas merged(400, 200);
  PaintBorders(merged, boxed, 2, 1, 0, 100);
  PaintBorders(merged, boxed, 2, 2, 100, 200);
  EXPECT_EQ(merged.Pixel(200, 5), kBlack) << "the top line of the upper box";
  // Rows 97 and 103 lie on either side of the join at 100, so a line drawn by either paragraph
  // would show.
  EXPECT_EQ(merged.Pixel(200, 97), kWhite) << "no line between the two boxes";
  EXPECT_EQ(merged.Pixel(200, 103), kWhite);
  EXPECT_EQ(merged.Pixel(105, 100), kBlack) << "the sides run through";

  const int16_t plain = Format(0, 100, 100);
  const qd::ParagraphEntry apart[] = {{box, 1, 5, 0, nullptr}, {plain, 6, 10, 0, nullptr}};
  Canvas single(400, 200);
  PaintBorders(single, apart, 2, 1, 0, 100);
  EXPECT_EQ(single.Pixel(200, 85), kBlack) << "a box alone closes at its (snapped) bottom";
}

TEST_F(ParagraphFrames, WiderLowerBoxDrawsItsTopOnlyWhereItReachesBeyond) {
  const int16_t upper = Format(qd::kFrameBox, 100, 100);
  const int16_t lower = Format(qd::kFrameBox, 40, 100);
  const qd::ParagraphEntry entries[] = {{upper, 1, 5, 0, nullptr}, {lower, 6, 10, 0, nullptr}};
  Canvas canvas(400, 200);
  // Only the lower paragraph is painted; the upper one matters through its entry alone.
  PaintBorders(canvas, entries, 2, 2, 100, 200);
  // The lower box's left side covers 40 to 55, so black at 60 can only come from its top line,
  // between the two left edges at 40 and 100.
  EXPECT_EQ(canvas.Pixel(60, 105), kBlack) << "left of the upper box";
  EXPECT_EQ(canvas.Pixel(200, 105), kWhite) << "under the upper box";
}

TEST_F(ParagraphFrames, ColumnSeparatorIsAsWideAsTheGapAllowsAndOneStepAtLeast) {
  struct Case {
    int32_t column_left;
    int32_t width;
  };
  // The wanted width is 60: a gap of 45 cuts it to 45, a gap of 10 is raised to the step of 15,
  // and a gap of 100 leaves it at 60.
  for (Case c : {Case{145, 45}, Case{110, 15}, Case{200, 60}}) {
    qd::SectionGeometry geometry{};
    geometry.filled = qd::kGeometryHorizontal;
    geometry.band_left = 100;
    geometry.column_left = c.column_left;
    geometry.separator_width = 60;
    geometry.separator_color = kBlack;
    qd::LineFormatRecord line{};
    line.column = 2;
    line.top = 0;
    line.bottom = line.paint_bottom = 90;
    Canvas canvas(300, 100);
    qd::PaintFrameBars(Context(canvas, line, &geometry));
    int width = 0;
    for (int x = 0; x < 300; ++x) width += canvas.Pixel(x, 40) == kBlack ? 1 : 0;
    EXPECT_EQ(width, c.width) << "gap " << c.column_left - 100;
    // The separator starts at the band's left edge, even where the one-step minimum carries it
    // past the column's start at 110.
    EXPECT_EQ(canvas.Pixel(100, 40), kBlack);
  }
  qd::SectionGeometry geometry{};
  geometry.filled = qd::kGeometryHorizontal;
  geometry.separator_width = 60;
  // The separator colour left at zero is black, so a bar drawn here by mistake would be counted.
  qd::LineFormatRecord first_column{};
  first_column.column = 1;
  first_column.bottom = first_column.paint_bottom = 90;
  Canvas canvas(300, 100);
  qd::PaintFrameBars(Context(canvas, first_column, &geometry));
  EXPECT_EQ(canvas.CountColour(kBlack), 0) << "no separator beside the first column";
}

TEST_F(ParagraphFrames, PageFrameBarsStandBesideTheOuterColumnsOnTheScreen) {
  qd::SectionGeometry geometry{};
  geometry.filled = qd::kGeometryHorizontal;
  geometry.columns = 2;
  geometry.text_left = 60;
  geometry.text_right = 240;
  geometry.page_right = 300;
  // The first page of the section, which the hidden-on-first-page case at the end depends on.
  geometry.page_in_section = 1;
  geometry.border_flags = 0x1;  // measured from the text
  for (int i = 0; i < 4; ++i) {
    geometry.border_widths[i] = 15;
    geometry.border_distances[i] = 30;
    geometry.border_colors[i] = kBlack;
  }
  auto bars = [&](int16_t column, uint32_t target, int16_t flags) {
    // Built afresh from 0x1 on each call, so a flag from one case does not reach the next.
    geometry.border_flags = static_cast<int16_t>(0x1 | flags);
    qd::LineFormatRecord line{};
    line.column = column;
    line.bottom = line.paint_bottom = 90;
    line.box_right = 200;
    Canvas canvas(300, 100);
    qd::LinePaintContext context = Context(canvas, line, &geometry);
    // Context sets the metafile target; it is replaced here because these bars depend on the
    // target.
    context.target = target;
    qd::PaintFrameBars(context);
    // Column 20 lies inside the left bar, 15 to 30, and column 280 inside the right one, 270 to
    // 285.
    return std::make_pair(canvas.Pixel(20, 40), canvas.Pixel(280, 40));
  };
  // Frame from the text: left at 60 - 30 - 15 = 15, right edge at 240 + 30 + 15 = 285.
  EXPECT_EQ(bars(1, qd::kDrawScreen, 0), std::make_pair(kBlack, kWhite)) << "first column: the left bar";
  EXPECT_EQ(bars(2, qd::kDrawScreen, 0), std::make_pair(kWhite, kBlack)) << "last column: the right bar";
  EXPECT_EQ(bars(1, qd::kDrawPrinter, 0), std::make_pair(kWhite, kWhite)) << "the screen only";
  EXPECT_EQ(bars(1, qd::kDrawScreen, qd::kFrameHiddenOnFirstPage), std::make_pair(kWhite, kWhite));
}

}  // namespace
