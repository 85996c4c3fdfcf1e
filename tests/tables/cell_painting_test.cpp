// Cell painting read back from the window's pixels: gridlines of frameless cells, frames and
// backgrounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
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
  // The records of page 1's metafile, in order: "S" SaveDC, "R" RestoreDC, "X" an excluded
  // clip rectangle, "B<colour>" a brush made.
  std::vector<std::string> MetafileRecords() {
    std::vector<std::string> out;
    auto metafile = reinterpret_cast<HENHMETAFILE>(Send(QDM_GETPAGEMETAFILE, 1, LPARAM{qd::kExportBody}));
    if (metafile == nullptr) return out;
    std::vector<BYTE> bits(GetEnhMetaFileBits(metafile, 0, nullptr));
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bits.size()), bits.data());
    DeleteEnhMetaFile(metafile);
    for (size_t at = 0; at + 8 <= bits.size();) {
      DWORD type = 0;
      DWORD length = 0;
      std::memcpy(&type, bits.data() + at, 4);
      std::memcpy(&length, bits.data() + at + 4, 4);
      if (length < 8 || at + length > bits.size()) break;
      if (type == EMR_SAVEDC) out.push_back("S");
      if (type == EMR_RESTOREDC) out.push_back("R");
      if (type == EMR_EXCLUDECLIPRECT) out.push_back("X");
      if (type == EMR_CREATEBRUSHINDIRECT && length >= 24) {
        COLORREF colour = 0;
        std::memcpy(&colour, bits.data() + at + 16, 4);
        out.push_back("B" + std::to_string(colour));
      }
      at += length;
    }
    return out;
  }
  // An outer 1 x 1 cell with 45-twip black frames and a green background, holding a nested
  // table of 1 x 2 red cells without frames; the nested table's handle.
  uint32_t NestedInFramedCell() {
    EXPECT_EQ(0x8000, Insert(1, 1));
    Frames(45, 0x0000FF00);
    Caret(0);
    const auto nested = static_cast<uint32_t>(Insert(1, 2));
    EXPECT_NE(0x8000u, nested);
    Frames(-1, 0x000000FF, nested);
    return nested;
  }
  COLORREF Pixel(int x, int y) { return QdTestGetPixel(editor_, x, y); }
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

TEST_F(CellPainting, AnEnclosingCellIsPaintedAroundTheNestedCellsOnTheirLines) {
  NestedInFramedCell();
  Repaint();
  // Across the nested row: the outer frame at both window edges (3 pixels), the outer
  // background in its margins, the nested cells' own fills untouched by it.
  const int y = 8;
  for (int x : {0, 1, 2, 397, 398, 399}) EXPECT_EQ(0x000000u, Pixel(x, y)) << x;
  EXPECT_EQ(0x0000FF00u, Pixel(4, y));
  EXPECT_GT(Xs(y, 0x000000FF).size(), 300u);
  EXPECT_EQ(3u, Xs(y, kGrey).size()) << "the nested cells' gridlines";
  // Down the nested row's top: the outer frame's 3 pixels, then the nested cell, which
  // begins below them with its gridline.
  for (int row : {0, 1, 2}) EXPECT_EQ(0x000000u, Pixel(100, row)) << row;
  EXPECT_EQ(kGrey, Pixel(100, 3));
  EXPECT_EQ(0x000000FFu, Pixel(100, 4));
}

TEST_F(CellPainting, TheClipIsSavedOnlyForNestedCells) {
  auto excluded = [](const std::vector<std::string>& records) {
    int n = 0;
    for (const std::string& r : records) n += r == "X" ? 1 : 0;
    return n;
  };
  ASSERT_EQ(0x8000, Insert(1, 2));
  Frames(45, 0x0000FF00);
  const std::vector<std::string> plain = MetafileRecords();
  EXPECT_EQ(0, excluded(plain));
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  NestedInFramedCell();
  const std::vector<std::string> records = MetafileRecords();
  // Each nested line: the clip saved, the nested cell's red fill and its exclusion, then the
  // outer cell's green fill and its exclusion, the clip restored.
  const std::string red = "B" + std::to_string(0x000000FF);
  const std::string green = "B" + std::to_string(0x0000FF00);
  int lines = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i] != "S") continue;
    size_t j = i + 1;
    while (j < records.size() && records[j] != "R" && records[j] != "S") ++j;
    const std::vector<std::string> inside(records.begin() + static_cast<long>(i) + 1, records.begin() + static_cast<long>(j));
    std::vector<std::string> kept;
    for (const std::string& r : inside) {
      if (r == red || r == green || r == "X") kept.push_back(r);
    }
    if (kept.empty() || kept[0] != red) continue;
    ++lines;
    ASSERT_LT(j, records.size());
    EXPECT_EQ("R", records[j]);
    EXPECT_EQ((std::vector<std::string>{red, "X", green, "X"}), kept);
  }
  EXPECT_EQ(2, lines) << "one for each nested cell's line";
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
