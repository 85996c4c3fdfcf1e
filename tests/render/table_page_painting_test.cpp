// Table painting on pages, read from the page images: header rows repeated at the top of a
// later page, and a cell's background carried on in the page column its row runs on into.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "render/export_records.h"
#include "store/block_split.h"
#include "store/text_block.h"
#include "support/svg_block.h"
#include "tables/table_fixture.h"

namespace qdtest {
namespace {

constexpr int32_t kTopMargin = 720;

struct Box {
  int x, y, width, height;
};

class PageCellPainting : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
    ShortPages();
  }
  void ShortPages() {
    const RECT margins{1134, kTopMargin, 1134, kTopMargin};
    ASSERT_NE(Send(QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    const INT size[2] = {11906, 4000};
    ASSERT_NE(Send(QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
  }
  std::string PageSvg(int page) {
    qd::PageSvgRequest request{sizeof(qd::PageSvgRequest), qd::kExportBody, 0, 0};
    return TakeSvgBlock(
        reinterpret_cast<HGLOBAL>(Send(QDM_GETPAGESVG, static_cast<WPARAM>(page), reinterpret_cast<LPARAM>(&request))));
  }
  // The rectangles filled with the colour ("#rrggbb").
  static std::vector<Box> Fills(const std::string& svg, const std::string& colour) {
    std::vector<Box> boxes;
    const std::regex rect("<rect[^>]* x=\"(-?\\d+)\" y=\"(-?\\d+)\" width=\"(\\d+)\" height=\"(\\d+)\"[^>]*fill=\"" +
                          colour + "\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it) {
      boxes.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
    }
    return boxes;
  }
  void Background(int row, int column, uint32_t colour) {
    QDCELLFORMATPARAMS p;
    std::memset(&p, 0, sizeof(p));
    p.size = 42;
    p.row = static_cast<uint16_t>(row);
    p.column = static_cast<uint16_t>(column);
    p.x = p.width = -1;
    for (int i = 0; i < 4; ++i) {
      p.borders[i] = p.margins[i] = -1;
      p.border_colors[i] = 0x80000000;
    }
    p.background = colour;
    p.vertical_alignment = 255;
    p.row_options = row == 1 && column == 0 ? (header_ ? 8 : 4) : 0;
    p.minimum_height = -1;
    p.value_type = 255;
    ASSERT_EQ(TRUE, Send(QDM_SETCELLFORMAT, 0x8000, reinterpret_cast<LPARAM>(&p)));
  }
  void CellText(int row, int column, const std::u16string& text) {
    QDCELLTEXT record{static_cast<WORD>(row), static_cast<WORD>(column), reinterpret_cast<const WCHAR*>(text.c_str())};
    ASSERT_EQ(TRUE, Send(QDM_SETCELLTEXT, 0x8000, reinterpret_cast<LPARAM>(&record)));
  }
  static std::u16string Lines(int n) {
    std::u16string text = u"x";
    for (int i = 1; i < n; ++i) text += u"\r\nx";
    return text;
  }
  // The clip records of a printed page (QDM_PRINTPAGE into a metafile DC): the rectangles
  // excluded, and how many regions were joined to the clip.
  struct PrintedClips {
    std::vector<RECT> excluded;
    int joined = 0;
  };
  PrintedClips PrintPage(int page) {
    PrintedClips clips;
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    QDPAGERENDERREQUEST request{};
    request.size = sizeof(request);
    request.page = static_cast<WORD>(page);
    request.zoom = 100;
    EXPECT_EQ(Send(QDM_PRINTPAGE, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&request)), 1);
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
    std::vector<BYTE> bits(size);
    GetEnhMetaFileBits(metafile, size, bits.data());
    DeleteEnhMetaFile(metafile);
    for (size_t at = 0; at + 8 <= bits.size();) {
      DWORD type = 0, record_size = 0;
      std::memcpy(&type, bits.data() + at, 4);
      std::memcpy(&record_size, bits.data() + at + 4, 4);
      if (record_size < 8 || at + record_size > bits.size()) break;
      if (type == EMR_EXCLUDECLIPRECT && record_size >= 24) {
        RECT r{};
        std::memcpy(&r, bits.data() + at + 8, sizeof(r));
        clips.excluded.push_back(r);
      }
      if (type == EMR_EXTSELECTCLIPRGN && record_size >= 16) {
        DWORD mode = 0;
        std::memcpy(&mode, bits.data() + at + 12, 4);
        clips.joined += mode == RGN_OR ? 1 : 0;
      }
      at += record_size;
    }
    return clips;
  }
  bool header_ = false;
};

TEST_F(PageCellPainting, HeaderRowsArePaintedAtTheTopOfLaterPages) {
  ASSERT_EQ(0x8000, Insert(24, 2));
  header_ = true;
  Background(1, 0, 0x0000FF00);  // the header row, green
  const std::string first = PageSvg(1);
  const std::string second = PageSvg(2);
  ASSERT_FALSE(second.empty());
  const std::vector<Box> on_first = Fills(first, "#00ff00");
  const std::vector<Box> on_second = Fills(second, "#00ff00");
  ASSERT_EQ(2u, on_first.size()) << "one fill per header cell";
  ASSERT_EQ(2u, on_second.size()) << "the header again on page 2";
  // At the same place on its page: at the text top.
  EXPECT_EQ(on_first[0].y, on_second[0].y);
  EXPECT_EQ(on_first[0].height, on_second[0].height);
  // Without the header option the next page shows no header.
  header_ = false;
  Background(1, 0, 0x0000FF00);
  EXPECT_TRUE(Fills(PageSvg(2), "#00ff00").empty());
}

// On the printer the repeated row's band joins the clip, and afterwards leaves it so that the
// continued rows below cannot paint over it.
TEST_F(PageCellPainting, PrintingExcludesTheRepeatedRowsBandAfterwards) {
  ASSERT_EQ(0x8000, Insert(24, 2));
  const PrintedClips plain = PrintPage(2);
  header_ = true;
  Background(1, 0, 0x0000FF00);
  const PrintedClips repeated = PrintPage(2);
  EXPECT_EQ(repeated.joined, plain.joined + 1);
  ASSERT_EQ(repeated.excluded.size(), plain.excluded.size() + 1);
  // The band: as wide as the table's lines, as high as the header row.
  const RECT band = repeated.excluded.back();
  EXPECT_GT(band.right - band.left, 1000);
  EXPECT_GT(band.bottom - band.top, 100);
  EXPECT_LT(band.bottom - band.top, 1000);
  EXPECT_TRUE(PrintPage(1).excluded.size() == plain.excluded.size()) << "the first page has the row itself";
}

TEST_F(PageCellPainting, HeaderRowsOfAnEarlierBlockArePaintedToo) {
  ASSERT_EQ(0x8000, Insert(24, 2));
  header_ = true;
  Background(1, 0, 0x0000FF00);
  // The table's later rows go to a block of their own.
  int first_page_of_second_block = 0;
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    ASSERT_EQ(qd::kOk, qd::SplitTextBlock(instance, instance->first_block));
  });
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0003, 0), 1);
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
  int last_page = 0;
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    ASSERT_NE(nullptr, instance->first_block->next);
    const qd::CTextBlock* second = instance->first_block->next;
    first_page_of_second_block = second->Line(1).page;
    last_page = second->Line(static_cast<uint32_t>(second->line_count - 1)).page;  // the last row's
  });
  ASSERT_GT(last_page, first_page_of_second_block) << "a page begins inside the second block";
  for (int page = 2; page <= last_page; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(2u, Fills(PageSvg(page), "#00ff00").size());
  }
}

TEST_F(PageCellPainting, ACellGoesOnInTheColumnItsRowRunsOnInto) {
  struct Case {
    int columns;
    size_t bands;  // red fills beyond the first column
  };
  for (const Case& c : {Case{2, 1}, Case{1, 0}}) {
    SCOPED_TRACE(c.columns);
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    ShortPages();
    ASSERT_NE(0, Send(QDM_SETEQUALCOLUMNS, static_cast<WPARAM>(c.columns), 283));
    ASSERT_EQ(0x8000, Insert(1, 2));
    CellText(1, 2, Lines(14));
    Background(1, 1, 0x000000FF);  // the first cell, red
    const std::string svg = PageSvg(1);
    const std::vector<Box> red = Fills(svg, "#ff0000");
    ASSERT_FALSE(red.empty()) << svg.substr(0, 2000);
    const int column_right = red[0].x + red[0].width;  // right of the cell in the first column
    size_t beyond = 0;
    for (const Box& box : red) {
      if (box.x >= column_right) {
        ++beyond;
        EXPECT_EQ(red[0].width, box.width) << "the band is the cell's width";
      }
    }
    EXPECT_EQ(c.bands, beyond);
  }
}

TEST_F(PageCellPainting, TheBandTakesTheControlsBackgroundFirst) {
  struct Case {
    uint32_t colour;
    size_t fills;  // yellow fills beyond the first column
  };
  // A yellow control fills the band under a cell without a background; none fills nothing.
  for (const Case& c : {Case{0x0000FFFF, 1}, Case{0x60000000, 0}}) {
    SCOPED_TRACE(c.colour);
    Send(QDM_SETBACKCOLOR, 0, static_cast<LPARAM>(c.colour));
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    ShortPages();
    ASSERT_NE(0, Send(QDM_SETEQUALCOLUMNS, 2, 283));
    ASSERT_EQ(0x8000, Insert(1, 2));
    CellText(1, 2, Lines(14));
    Background(1, 2, 0x000000FF);  // the second cell, red: where column 1 ends
    Background(1, 1, 0x50000000);  // the first cell shows what lies beneath
    const std::string svg = PageSvg(1);
    const std::vector<Box> red = Fills(svg, "#ff0000");
    ASSERT_FALSE(red.empty());
    const int column_right = red[0].x + red[0].width;
    size_t beyond = 0;
    for (const Box& box : Fills(svg, "#ffff00")) {
      if (box.x >= column_right) ++beyond;
    }
    EXPECT_EQ(c.fills, beyond);
  }
}

TEST_F(PageCellPainting, ACellBrokenAcrossPagesIsClosedOnBothPages) {
  ASSERT_EQ(0x8000, Insert(1, 1));
  CellText(1, 1, Lines(14));
  QDCELLFORMATPARAMS p;
  std::memset(&p, 0, sizeof(p));
  p.size = 42;
  p.x = p.width = -1;
  for (int i = 0; i < 4; ++i) {
    p.borders[i] = 30;
    p.margins[i] = -1;
    p.border_colors[i] = 0x000000;
  }
  p.background = 0x80000000;
  p.vertical_alignment = 255;
  p.minimum_height = -1;
  p.value_type = 255;
  ASSERT_EQ(TRUE, Send(QDM_SETCELLFORMAT, 0x8000, reinterpret_cast<LPARAM>(&p)));
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const std::vector<Box> black = Fills(PageSvg(page), "#000000");
    int across = 0;  // the top and bottom lines span the cell
    int down = 0;    // pieces of the side lines, line by line
    for (const Box& box : black) {
      if (box.width > 1000) ++across;
      if (box.width <= 30) ++down;
    }
    EXPECT_EQ(2, across);
    EXPECT_GT(down, 0);
  }
}

}  // namespace
}  // namespace qdtest
