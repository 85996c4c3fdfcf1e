// Cell painting read back from the window's pixels: gridlines of frameless cells, frames and
// backgrounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "qdwin/test_gdi.h"
#include "render/export_records.h"
#include "support/svg_block.h"
#include "tables/table_fixture.h"

namespace qdtest {
namespace {

constexpr COLORREF kGrey = 0xC0C0C0;

class CellPainting : public TableTest {
 protected:
  // Opaque, so that a repaint fills the background itself.
  void Repaint() {
    WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->style_options |= 0x1; });
    ShowWindow(parent_, SW_SHOW);
    ShowWindow(editor_, SW_SHOW);
    RedrawWindow(editor_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  // The x of every pixel of that colour in row y of the window.
  std::vector<int> Xs(int y, COLORREF colour) {
    RECT client{};
    GetClientRect(editor_, &client);
    std::vector<int> xs;
    for (int x = 0; x < client.right; ++x) {
      if (QdTestGetPixel(editor_, x, y) == colour) xs.push_back(x);
    }
    return xs;
  }
  void Frames(int16_t width, uint32_t background, uint32_t table = 0x8000) {
    QDCELLFORMATPARAMS p;
    std::memset(&p, 0, sizeof(p));
    p.size = 42;
    p.x = p.width = -1;
    for (int i = 0; i < 4; ++i) {
      p.borders[i] = width;
      p.margins[i] = -1;
      p.border_colors[i] = 0x80000000;  // automatic: the window text colour
    }
    p.background = background;
    p.vertical_alignment = 255;
    p.minimum_height = -1;
    p.value_type = 255;
    ASSERT_EQ(TRUE, Send(QDM_SETCELLFORMAT, table, reinterpret_cast<LPARAM>(&p)));
  }
  std::string PageSvg() {
    qd::PageSvgRequest request{sizeof(qd::PageSvgRequest), qd::kExportBody, 0, 0};
    return TakeSvgBlock(reinterpret_cast<HGLOBAL>(Send(QDM_GETPAGESVG, 1, reinterpret_cast<LPARAM>(&request))));
  }
};

TEST_F(CellPainting, FramelessCellsShowGreyGridlinesUnlessTheyAreTurnedOff) {
  ASSERT_EQ(0x8000, Insert(1, 2));
  Repaint();
  // Left edge, the shared line and the right edge, one pixel each.
  const std::vector<int> grid = Xs(8, kGrey);
  ASSERT_EQ(3u, grid.size());
  EXPECT_LT(grid[0], grid[1]);
  EXPECT_LT(grid[1], grid[2]);
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x20; });
  Repaint();
  EXPECT_TRUE(Xs(8, kGrey).empty());
}

TEST_F(CellPainting, SharedFramesAreDrawnHalfByEachCell) {
  // A 400-pixel window at 96 dpi, two cells of 200 pixels: the outer edges draw the whole
  // frame, the shared line is split with the larger half on the right cell.
  struct Case {
    int16_t twips;
    std::vector<int> xs;  // frame pixels across the row
  };
  const Case cases[] = {{30, {0, 1, 199, 200, 398, 399}},
                        {45, {0, 1, 2, 199, 200, 201, 397, 398, 399}},
                        {10, {0, 200, 399}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twips);
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ASSERT_EQ(0x8000, Insert(1, 2));
    Frames(c.twips, 0x80000000);
    Repaint();
    EXPECT_EQ(c.xs, Xs(8, 0x000000));
    EXPECT_TRUE(Xs(8, kGrey).empty());
  }
}

TEST_F(CellPainting, ABackgroundFillsTheCell) {
  ASSERT_EQ(0x8000, Insert(1, 1));
  Frames(-1, 0x0000FF00);
  Repaint();
  EXPECT_GT(Xs(8, 0x0000FF00).size(), 20u);
}

TEST_F(CellPainting, ATransparentNestedCellShowsItsOuterBackground) {
  ASSERT_EQ(0x8000, Insert(1, 1));
  Frames(-1, 0x0000FF00);
  Caret(0);
  const auto nested = static_cast<uint32_t>(Insert(1, 1));
  ASSERT_NE(0u, nested & 0x8000);
  ASSERT_NE(0x8000u, nested);
  Frames(-1, 0x50000000, nested);
  Repaint();
  EXPECT_GT(Xs(8, 0x0000FF00).size(), 200u);
  Frames(-1, 0x00FF0000, nested);
  Repaint();
  EXPECT_GT(Xs(8, 0x00FF0000).size(), 150u);
}

TEST_F(CellPainting, PageImagesHaveFramesAtExactTwipsAndNoGridlines) {
  ASSERT_EQ(0x8000, Insert(1, 2));
  EXPECT_EQ(0, CountOccurrences(PageSvg(), "<rect"));
  Frames(30, 0x80000000);
  const std::string svg = PageSvg();
  EXPECT_EQ(1, CountOccurrences(svg, "<rect x=\"2985\" y=\"0\" width=\"15\""));
  EXPECT_EQ(1, CountOccurrences(svg, "<rect x=\"3000\" y=\"0\" width=\"15\""));
  EXPECT_EQ(0, CountOccurrences(svg, "#c0c0c0"));
}

}  // namespace
}  // namespace qdtest
