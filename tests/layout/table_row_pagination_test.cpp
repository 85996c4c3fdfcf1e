// Table rows in page view on short pages: a row that does not fit moves whole to the next
// page or breaks inside the cell that runs over, rows kept on one page move once, header
// rows keep their room at the top of later pages, and nothing moves outside page view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layout/line_entry.h"
#include "store/block_tops.h"
#include "tables/table_fixture.h"

namespace qdtest {
namespace {

constexpr int32_t kTopMargin = 720;

struct Placed {
  int page = 0;
  int column = 0;
  int32_t top = 0;  // document y
  int32_t bottom = 0;
  uint32_t flags = 0;
};

class RowPagination : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
    ShortPages();
  }
  // Pages of about nine lines.
  void ShortPages() {
    const RECT margins{1134, kTopMargin, 1134, kTopMargin};
    ASSERT_NE(Send(QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    const INT size[2] = {11906, 4000};
    ASSERT_NE(Send(QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
  }
  // Every line of the document, in order.
  std::vector<Placed> Lines() {
    std::vector<Placed> lines;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      for (qd::CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
        const int32_t top = qd::BlockTop(instance, b);
        for (int32_t i = 1; i <= b->line_count; ++i) {
          const qd::LineEntry& l = b->Line(static_cast<uint32_t>(i));
          lines.push_back({l.page, l.column, top + l.top, top + l.top + l.height, l.flags});
        }
      }
    });
    return lines;
  }
  // The line holding the document position.
  Placed LineOf(int32_t position) {
    Placed found{};
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      int32_t start = 0;
      for (qd::CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
        if (position < start + b->length || b->next == nullptr) {
          const int32_t top = qd::BlockTop(instance, b);
          for (int32_t i = 1; i <= b->line_count; ++i) {
            const qd::LineEntry& l = b->Line(static_cast<uint32_t>(i));
            if (l.first_char > position - start) break;
            found = {l.page, l.column, top + l.top, top + l.top + l.height, l.flags};
          }
          return;
        }
        start += b->length;
      }
    });
    return found;
  }
  int32_t PageTop(int page) { return static_cast<int32_t>(Send(QDM_GETPAGETOP, static_cast<WPARAM>(page), 0)); }
  int32_t TextTop(int page) { return PageTop(page) + kTopMargin; }
  int32_t TextBottom(int page) { return PageTop(page) + 4000 - kTopMargin; }
  int32_t CellStart(int row, int column) { return CellRange(0x8000, row, column).first - 1; }
  int32_t CellEnd(int row, int column) { return CellRange(0x8000, row, column).second; }
  void CellText(int row, int column, const std::u16string& text, WPARAM table = 0x8000) {
    QDCELLTEXT record{static_cast<WORD>(row), static_cast<WORD>(column), reinterpret_cast<const WCHAR*>(text.c_str())};
    ASSERT_EQ(TRUE, Send(QDM_SETCELLTEXT, table, reinterpret_cast<LPARAM>(&record)));
  }
  void RowOptions(int row, uint8_t options) {
    QDCELLFORMATPARAMS p;
    std::memset(&p, 0, sizeof(p));
    p.size = 42;
    p.row = static_cast<uint16_t>(row);
    p.column = 0;
    p.x = p.width = -1;
    for (int i = 0; i < 4; ++i) {
      p.borders[i] = p.margins[i] = -1;
      p.border_colors[i] = 0x80000000;
    }
    p.background = 0x80000000;
    p.vertical_alignment = 255;
    p.row_options = options;
    p.minimum_height = -1;
    p.value_type = 255;
    ASSERT_EQ(TRUE, Send(QDM_SETCELLFORMAT, 0x8000, reinterpret_cast<LPARAM>(&p)));
  }
  static std::u16string Numbered(int n) {
    std::u16string text;
    for (int i = 1; i <= n; ++i) {
      if (i > 1) text += u"\r\n";
      text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + (i - 1) % 26));
    }
    return text;
  }
  // Paragraphs before the table, so that it starts n lines down the first page.
  void Lead(int n) {
    std::u16string text;
    for (int i = 0; i < n; ++i) text += u"lead\r\n";
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ShortPages();
    Caret(Length());
  }
  // No line reaches below its page's text bottom unless it begins a page.
  void ExpectEveryLineFits() {
    for (const Placed& line : Lines()) {
      if ((line.flags & qd::kLineBeginsPage) != 0) continue;
      EXPECT_LE(line.bottom, TextBottom(line.page)) << "a line of page " << line.page << " at " << line.top;
    }
  }
};

TEST_F(RowPagination, ARowWhoseFirstLinesDoNotFitMovesWhole) {
  ASSERT_EQ(0x8000, Insert(20, 2));
  const int32_t h = LineOf(CellStart(1, 1)).bottom - LineOf(CellStart(1, 1)).top;
  ASSERT_GT(h, 0);
  int moved_row = 0;
  for (int row = 1; row <= 20; ++row) {
    const Placed a = LineOf(CellStart(row, 1));
    const Placed b = LineOf(CellStart(row, 2));
    EXPECT_EQ(a.page, b.page) << "row " << row;
    EXPECT_EQ(a.top, b.top) << "row " << row;
    if (moved_row == 0 && a.page == 2) moved_row = row;
  }
  ASSERT_GT(moved_row, 1) << "the table should reach the second page";
  EXPECT_EQ(TextTop(2), LineOf(CellStart(moved_row, 1)).top);
  EXPECT_NE(0u, LineOf(CellStart(moved_row, 1)).flags & qd::kLineBeginsPage);
  EXPECT_EQ(1, LineOf(CellStart(moved_row - 1, 2)).page);
  ExpectEveryLineFits();
  // The paragraph after the table goes on below the last row, on the table's last page.
  const Placed after = LineOf(CellEnd(20, 2) + 1);
  const Placed last = LineOf(CellStart(20, 1));
  EXPECT_EQ(last.page, after.page);
  EXPECT_EQ(last.bottom, after.top);
}

TEST_F(RowPagination, ARowBreaksInsideTheCellThatRunsOver) {
  Lead(4);
  ASSERT_EQ(0x8000, Insert(1, 2));
  CellText(1, 1, Numbered(12));
  CellText(1, 2, u"short");
  const Placed first = LineOf(CellStart(1, 1));
  EXPECT_EQ(1, first.page);
  EXPECT_EQ(1, LineOf(CellStart(1, 2)).page);
  const Placed end = LineOf(CellEnd(1, 1) - 1);
  EXPECT_EQ(2, end.page);
  ExpectEveryLineFits();
  // The rest of the cell starts at the second page's text top.
  bool found = false;
  for (const Placed& line : Lines()) {
    if (line.page == 2 && (line.flags & qd::kLineBeginsPage) != 0) {
      EXPECT_EQ(TextTop(2), line.top);
      found = true;
    }
  }
  EXPECT_TRUE(found);
  const Placed after = LineOf(CellEnd(1, 2) + 1);
  EXPECT_EQ(2, after.page) << "the text after the table goes on below the cell's rest";
  EXPECT_EQ(end.bottom, after.top);
}

TEST_F(RowPagination, TheLinesAfterANestedTableFollowItsRestToTheNextPage) {
  Lead(4);
  ASSERT_EQ(0x8000, Insert(1, 1));
  Caret(CellStart(1, 1));
  const auto nested = static_cast<WPARAM>(Insert(1, 2));
  ASSERT_NE(0u, nested & 0x8000);
  ASSERT_NE(0x8000u, nested);
  // The nested row breaks in its first cell; its second cell stays on page 1.
  CellText(1, 1, Numbered(12), nested);
  CellText(1, 2, u"short", nested);
  const Placed rest_end = LineOf(CellRange(static_cast<uint32_t>(nested), 1, 1).second - 1);
  EXPECT_EQ(2, rest_end.page);
  EXPECT_EQ(1, LineOf(CellRange(static_cast<uint32_t>(nested), 1, 2).first - 1).page);
  // The outer cell's end mark goes on below the nested cell's rest, not over it.
  const Placed after = LineOf(CellEnd(1, 1));
  EXPECT_EQ(2, after.page);
  EXPECT_EQ(rest_end.bottom, after.top);
  ExpectEveryLineFits();
}

TEST_F(RowPagination, ARowKeptOnOnePageMovesOnceThenBreaks) {
  struct Case {
    int lines;
    int first_page;
    int last_page;
  };
  // Six lines fit on the next page; thirty do not fit on any page.
  for (const Case& c : {Case{6, 2, 2}, Case{30, 2, 5}}) {
    SCOPED_TRACE(c.lines);
    Lead(5);
    ASSERT_EQ(0x8000, Insert(1, 2));
    RowOptions(1, 2);
    CellText(1, 1, Numbered(c.lines));
    EXPECT_EQ(c.first_page, LineOf(CellStart(1, 1)).page);
    EXPECT_EQ(c.first_page, LineOf(CellStart(1, 2)).page);
    EXPECT_EQ(TextTop(c.first_page), LineOf(CellStart(1, 1)).top);
    EXPECT_EQ(c.last_page, LineOf(CellEnd(1, 1) - 1).page);
    ExpectEveryLineFits();
  }
}

TEST_F(RowPagination, OutsidePageViewNothingMoves) {
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0003, 0), 1);
  ASSERT_EQ(0x8000, Insert(20, 2));
  CellText(3, 1, Numbered(12));
  const std::vector<Placed> lines = Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(1, lines[i].page) << "line " << i + 1;
    if (i > 0) {
      EXPECT_EQ(0u, lines[i].flags & qd::kLineBeginsPage) << "line " << i + 1;
    }
  }
  for (int row = 2; row <= 20; ++row) {
    const int32_t above = std::max(LineOf(CellEnd(row - 1, 1)).bottom, LineOf(CellEnd(row - 1, 2)).bottom);
    EXPECT_EQ(above, LineOf(CellStart(row, 1)).top) << "row " << row;
  }
}

TEST_F(RowPagination, HeaderRowsKeepTheirRoomOnLaterPages) {
  ASSERT_EQ(0x8000, Insert(24, 2));
  RowOptions(1, 8);
  const int32_t header = LineOf(CellStart(2, 1)).top - LineOf(CellStart(1, 1)).top;
  ASSERT_GT(header, 0);
  int first_on_2 = 0;
  for (int row = 2; row <= 24 && first_on_2 == 0; ++row) {
    if (LineOf(CellStart(row, 1)).page == 2) first_on_2 = row;
  }
  ASSERT_GT(first_on_2, 2);
  const Placed continued = LineOf(CellStart(first_on_2, 1));
  EXPECT_EQ(TextTop(2) + header, continued.top);
  EXPECT_NE(0u, continued.flags & qd::kLineRepeatedHeaderRow);
  EXPECT_EQ(0u, LineOf(CellStart(first_on_2, 2)).flags & qd::kLineRepeatedHeaderRow) << "one flag per page";
  ExpectEveryLineFits();

  // A header row as high as the page (less 300 twips) is not repeated.
  CellText(1, 1, Numbered(9));
  int row = 2;
  while (row <= 24 && LineOf(CellStart(row, 1)).page == 1) ++row;
  ASSERT_LE(row, 24);
  const Placed plain = LineOf(CellStart(row, 1));
  EXPECT_EQ(TextTop(plain.page), plain.top);
  EXPECT_EQ(0u, plain.flags & qd::kLineRepeatedHeaderRow);
}

TEST_F(RowPagination, SettingACellsTextLaysItOutLikeAFreshLayout) {
  // Paragraphs and line breaks, more lines than a page and back to fewer.
  const std::u16string texts[] = {Numbered(12), u"a\vb\vc\vd\ve\vf\vg\vh\vi\vj\vk", u"one", u"a\r\nb\vc",
                                  u""};
  Lead(3);
  ASSERT_EQ(0x8000, Insert(3, 2));
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    CellText(2, 1, text);
    const std::vector<Placed> set = Lines();
    ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0003, 0), 1);
    ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
    const std::vector<Placed> fresh = Lines();
    ASSERT_EQ(fresh.size(), set.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
      EXPECT_EQ(fresh[i].page, set[i].page) << "line " << i + 1;
      EXPECT_EQ(fresh[i].top, set[i].top) << "line " << i + 1;
      EXPECT_EQ(fresh[i].bottom, set[i].bottom) << "line " << i + 1;
    }
    ExpectEveryLineFits();
  }
}

TEST_F(RowPagination, TypingAboveATableRepaginatesItLikeAFreshLayout) {
  Lead(3);
  ASSERT_EQ(0x8000, Insert(12, 2));
  CellText(2, 1, Numbered(5));
  CellText(6, 2, Numbered(9));
  RowOptions(1, 8);
  Caret(0);
  Type(u"\n\n");
  const std::vector<Placed> typed = Lines();
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0003, 0), 1);
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
  const std::vector<Placed> fresh = Lines();
  ASSERT_EQ(fresh.size(), typed.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(fresh[i].page, typed[i].page) << "line " << i + 1;
    EXPECT_EQ(fresh[i].top, typed[i].top) << "line " << i + 1;
    EXPECT_EQ(fresh[i].column, typed[i].column) << "line " << i + 1;
  }
  ExpectEveryLineFits();
}

// A page break or column break typed in a cell, and a section break inserted there, split the
// table before the caret's row; the rows behind the break start the next page or column.
class TableBreaks : public RowPagination {
 protected:
  WCHAR CharAt(int32_t position) {
    WCHAR c = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { c = instance->first_block->chars()[position]; });
    return c;
  }
  uint32_t Rows(uint32_t table) { return Size(table) & 0xFFFF; }
  uint32_t NextTable(uint32_t table) { return static_cast<uint32_t>(Send(QDM_GETNEXTTABLE, table, 0)) & 0xFFFF; }
};

TEST_F(TableBreaks, ABreakInACellSplitsTheTableBeforeTheCaretsRow) {
  struct Case {
    const char* what;
    WCHAR typed;      // WM_CHAR (10: Ctrl+Enter); 0: a new-page section break
    WCHAR character;  // what goes between the two tables
    int columns;
    int page, column;  // where the rows behind the break start
    int sections;
  };
  const Case cases[] = {{"page break", 10, 12, 1, 2, 1, 1},
                        {"column break", 14, 14, 2, 1, 2, 1},
                        {"section break", 0, 10, 1, 2, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ShortPages();
    ASSERT_NE(0, Send(QDM_SETEQUALCOLUMNS, static_cast<WPARAM>(c.columns), 283));
    ASSERT_EQ(0x8000, Insert(4, 2));
    CellText(3, 2, u"three");
    const int32_t length = Length();
    Caret(CellStart(3, 2) + 2);
    Log().events.clear();
    if (c.typed != 0) {
      Send(WM_CHAR, c.typed, 0);
    } else {
      ASSERT_EQ(1, Send(QDM_INSERTSECTIONBREAK, 0x200, -1));
    }
    ASSERT_EQ(length + 1, Length());
    EXPECT_EQ(2u, Rows(0x8000));
    const uint32_t second = NextTable(0x8000);
    ASSERT_NE(0u, second);
    EXPECT_EQ(2u, Rows(second));
    // The break stands between the two tables; the caret behind it, at the row's start.
    const int32_t row_start = CellRange(second, 1, 1).first - 1;
    EXPECT_EQ(c.character, CharAt(row_start - 1));
    EXPECT_EQ(std::make_pair(row_start, row_start), Selection());
    EXPECT_EQ(c.sections, Send(QDM_GETSECTIONCOUNT, 0, 0));
    const Placed moved = LineOf(row_start);
    EXPECT_EQ(c.page, moved.page);
    EXPECT_EQ(c.column, moved.column);
    EXPECT_EQ(TextTop(c.page), moved.top) << "at the text top";
    // The rows before the break stay where they were.
    EXPECT_EQ(1, LineOf(CellStart(2, 1)).page);
    EXPECT_EQ(1, LineOf(CellStart(2, 1)).column);
    EXPECT_NE(0, Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED));
    // One undo step takes the break back and the table is whole again.
    EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
    EXPECT_EQ(length, Length());
    EXPECT_EQ(4u, Rows(0x8000));
    EXPECT_EQ(0u, NextTable(0x8000));
    EXPECT_EQ(1, Send(QDM_GETSECTIONCOUNT, 0, 0));
  }
}

}  // namespace
}  // namespace qdtest
