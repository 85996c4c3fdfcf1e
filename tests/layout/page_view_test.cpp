// Page view through real editor windows: lines placed on pages and columns, the break rules
// (widow and orphan control, keep together, keep with next), page numbers after numbering
// restarts, the page messages, and repagination after an edit matching a fresh layout.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/editor_instance.h"
#include "editor_window_fixture.h"
#include "format/section_geometry.h"
#include "layout/document_extent.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_table.h"
#include "layout/page_info.h"
#include "layout/pages.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "store/block_tops.h"
#include "store/insert_delete.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace layout_test {
namespace {

// Drives page view in a real editor window and compares the laid-out lines with positions computed
// from page size, margins and gap. A test enters page view, sets a text of equally high lines and
// lays it out; then the page height is fitted to a chosen number of those lines, so page breaks
// fall at predictable line indexes. After flags, columns or sections change, the layout runs again
// and the line entries are copied out of the text blocks for checking. The order matters: fitting
// the page needs a laid-out line to measure, and copies taken earlier do not follow a later
// layout.
constexpr uint16_t kPageViewScrolling = 0x0100 | 0x4000 | 0x8000;
// These lengths are in twips, 1440 to the inch. The top margin also serves as the bottom margin,
// and the gap lies above page 1 as well as between pages.
constexpr int32_t kPageWidth = 11906;
constexpr int32_t kSideMargin = 1134;
constexpr int32_t kTopMargin = 720;
constexpr int32_t kGap = 567;

// Returns a copy, because the EXPECT macros bind their arguments to references and a field of a
// packed record cannot be bound that way.
template <typename T>
T V(T value) {
  return value;
}

// A copy of the line entry's values, so one layout's result can be kept and compared with the
// next. The entry's top counts from its block; here the block's own top is already added.
struct Line {
  int32_t top;  // document y
  int32_t height;
  int page, page_in_section, column;
  uint32_t flags;
  int32_t box_left;
  int16_t header_extent;
};

class PageView : public EditorWindowTest {
 protected:
  // The const serves the callers that pass input; QDM_GETPAGEINFO writes through the same pointer,
  // so its record must not be a const object.
  LRESULT Send(UINT message, WPARAM wparam, const void* lparam) {
    return SendMessageW(window_, message, wparam, reinterpret_cast<LPARAM>(lparam));
  }
  // Lays the document out anew and returns when it is done, so a test can read the lines right
  // after it. Changes made directly to the instance need this call before they show in the lines.
  void Layout() {
    WithInstance([&](qd::CEditorInstance* instance) {
      (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance, qd::kReformatFormatOnly);
    });
  }
  void EnterPageView() {
    WithInstance([](qd::CEditorInstance* instance) {
      instance->view_mode = kPageViewScrolling;
      instance->document_width = kPageWidth;
    });
    Layout();
  }
  // Pages whose text area holds exactly n lines of the document's (equal) line height.
  void LinesPerPage(int n) {
    // Needs a text that is already laid out: front() on an empty list is undefined. A failed
    // ASSERT here leaves only this helper, and the test itself runs on.
    const int32_t h = Lines().front().height;
    ASSERT_GT(h, 0);
    RECT margins{kSideMargin, kTopMargin, kSideMargin, kTopMargin};
    ASSERT_NE(Send(QDM_SETPAGEMARGINS, 0, &margins), 0);
    // The spare half line absorbs rounding without admitting another line. With n = 5 and lines of
    // 240 the text area is 1200 + 120 = 1320: five lines fit, a sixth would need 1440.
    const INT size[2] = {kPageWidth, 2 * kTopMargin + n * h + h / 2};
    ASSERT_NE(Send(QDM_SETPAGESIZE, 0, size), 0);
    // Kept for the tests, which compute expected page tops from it.
    page_height_ = size[1];
    Layout();
  }
  void SelectParagraphOf(int32_t position) {
    // Start and end are equal, so this places a caret without selecting text.
    const INT pair[2] = {position, position};
    Send(QDM_SETSEL, 1, pair);
  }
  void SetParagraphFlags(int32_t position, uint32_t flags) {
    SelectParagraphOf(position);
    // With flags of 0 no message is sent and the paragraph stays as it is; only the caret moves.
    if (flags != 0) {
      EXPECT_EQ(SendMessageW(window_, QDM_SETPARAFLAGS, flags, 0), 2);
    }
  }
  // Every laid-out line of the document, the closing line of a block with a successor left
  // out (it continues in the next block's first line).
  std::vector<Line> Lines() {
    std::vector<Line> lines;
    WithInstance([&](qd::CEditorInstance* instance) {
      for (const qd::CTextBlock* block = instance->first_block; block; block = block->next) {
        const int32_t last = block->next ? block->line_count - 1 : block->line_count;
        for (int32_t i = 1; i <= last; ++i) {
          const qd::LineEntry& e = block->Line(static_cast<uint32_t>(i));
          lines.push_back({qd::BlockTop(instance, block) + e.top, e.height, e.page, e.page_in_section, e.column,
                           e.flags, e.box_left, e.header_extent});
        }
      }
    });
    return lines;
  }
  int32_t PageCount() {
    int32_t n = 0;
    WithInstance([&](qd::CEditorInstance* instance) { n = qd::GetPageCount(instance); });
    return n;
  }
  // Gives the number shown for a page, which differs from the page's index once numbering
  // restarts. The optional range receives how many pages the numbering run holding that page has.
  int32_t Shown(int32_t page, int32_t* range = nullptr) {
    int32_t shown = 0;
    WithInstance([&](qd::CEditorInstance* instance) {
      shown = qd::GetPageNumberInfo(instance, page, range, nullptr, nullptr);
    });
    return shown;
  }
  // "p00\n" .. : paragraphs of four characters each.
  static std::u16string Paragraphs(int count) {
    // Paragraph i starts at position 4 * i, which the tests use to address it. The last one has no
    // mark, so 12 paragraphs make 11 * 4 + 3 = 47 characters.
    std::u16string text;
    for (int i = 0; i < count; ++i) {
      text += u"p";
      text += static_cast<char16_t>(u'0' + (i / 10) % 10);
      text += static_cast<char16_t>(u'0' + i % 10);
      if (i + 1 < count) text += u"\n";
    }
    return text;
  }
  // Document line indexes (0-based) that begin a page.
  std::vector<int> PageStarts() {
    // The indexes run through the whole document, across blocks, and match those of Lines().
    std::vector<int> starts;
    const std::vector<Line> lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if ((lines[i].flags & qd::kLineBeginsPage) != 0) starts.push_back(static_cast<int>(i));
    }
    return starts;
  }

  int32_t page_height_ = 0;
};

TEST_F(PageView, OutsidePageViewEverythingIsPageOne) {
  SetText(Paragraphs(40).c_str());
  EXPECT_EQ(PageCount(), 1);
  // Page numbers pass through unchanged here, even for a page that does not exist.
  EXPECT_EQ(Shown(7), 7);
  EXPECT_EQ(SendMessageW(window_, QDM_GETPAGETOP, 1, 0), 0);
  qd::PageInfoRecord record{};
  EXPECT_EQ(Send(QDM_GETPAGEINFO, 1, &record), 0);
}

TEST_F(PageView, FirstLineBeginsPageOneBelowTheHeaderExtent) {
  EnterPageView();
  SetText(Paragraphs(3).c_str());
  Layout();
  const std::vector<Line> lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  // Both bits are expected on a line that begins a page. A line that opens a further column of the
  // same page is checked for 0x40000 alone.
  EXPECT_EQ(lines[0].flags & 0x40002u, 0x40002u);
  EXPECT_EQ(lines[0].page, 1);
  EXPECT_EQ(lines[0].header_extent, kSideMargin) << "the default top margin decides without a header";
  // 1134 + 567 = 1701: the gap above page 1, then the header extent. No margins have been set yet,
  // so the default applies.
  EXPECT_EQ(lines[0].top, lines[0].header_extent + kGap);
  EXPECT_EQ(lines[1].top, lines[0].top + lines[0].height) << "the next line follows on the same page";
  EXPECT_EQ(lines[1].flags & 0x40002u, 0u);
  EXPECT_EQ(SendMessageW(window_, QDM_GETPAGETOP, 1, 0), kGap);
}

TEST_F(PageView, LinesFillPagesAndPagesStackWithTheirGap) {
  EnterPageView();
  SetText(Paragraphs(23).c_str());
  Layout();
  LinesPerPage(5);
  EXPECT_EQ(PageStarts(), (std::vector<int>{0, 5, 10, 15, 20}));
  EXPECT_EQ(PageCount(), 5);
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 23u);
  for (int page = 1; page <= 5; ++page) {
    // Each page before this one adds its height and one gap. With a page height of 2760, page 2
    // starts at 567 + 2760 + 567 = 3894.
    const int32_t page_top = kGap + (page - 1) * (page_height_ + kGap);
    const Line& first = lines[static_cast<size_t>((page - 1) * 5)];
    EXPECT_EQ(first.page, page);
    EXPECT_EQ(first.page_in_section, page);
    EXPECT_EQ(first.top, page_top + kTopMargin) << "page " << page;
    EXPECT_EQ(SendMessageW(window_, QDM_GETPAGETOP, static_cast<WPARAM>(page), 0), page_top);
  }
  // Pages outside 1 to 5 answer 0, which no real page top can be because of the gap above page 1.
  EXPECT_EQ(SendMessageW(window_, QDM_GETPAGETOP, 0, 0), 0);
  EXPECT_EQ(SendMessageW(window_, QDM_GETPAGETOP, 6, 0), 0);
}

// The walks over pages from a line, on three pages of five lines each (the last holds two).
TEST_F(PageView, PageWalksFindFirstNextAndLastLines) {
  EnterPageView();
  SetText(Paragraphs(12).c_str());
  Layout();
  LinesPerPage(5);
  ASSERT_EQ(PageCount(), 3);
  WithInstance([&](qd::CEditorInstance* instance) {
    qd::CTextBlock* const block = instance->first_block;
    // The line numbers in the table count within a block, so they name document lines only while
    // the whole text sits in one block.
    ASSERT_EQ(block->next, nullptr);
    const struct {
      int32_t from;
      int32_t first, next, last;  // 0: no next page, the position stays
    } cases[] = {{1, 1, 6, 5}, {3, 1, 6, 5}, {8, 6, 11, 10}, {11, 11, 0, 12}, {12, 11, 0, 12}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.from);
      qd::CTextBlock* at = block;
      int32_t line = c.from;
      qd::SeekFirstLineOfPage(&at, &line);
      EXPECT_EQ(line, c.first);
      // The walks move the line they are given, so it is put back before each one.
      line = c.from;
      EXPECT_EQ(qd::SeekNextPage(&at, &line), c.next != 0 ? 1 : 0);
      EXPECT_EQ(line, c.next != 0 ? c.next : c.from);
      line = c.from;
      EXPECT_EQ(qd::SeekLastLineOfPage(instance, &at, &line), 1);
      EXPECT_EQ(line, c.last);
      EXPECT_EQ(qd::GetPageTopOfLine(instance, block, c.from),
                qd::BlockTop(instance, block) + block->Line(static_cast<uint32_t>(c.first)).top);
    }
    for (const int32_t page : {0, 4}) {
      // Starts at a value other than success, so that kOk afterwards shows the call wrote it. A
      // page out of range is reported through the returned bit and not as an error.
      qd::ErrorCode error = 1;
      EXPECT_EQ(qd::GetPageAttributes(instance, page, &error), 0x40000000u) << page;
      EXPECT_EQ(error, qd::kOk);
    }
    qd::ErrorCode error = 1;
    EXPECT_EQ(qd::GetPageAttributes(instance, 2, &error) & 0x40000000u, 0u) << "an upright page";
    EXPECT_EQ(error, qd::kOk);
    for (const char selector : {'%', '+', '&'}) EXPECT_GT(qd::GetDocumentExtent(instance, selector), 0) << selector;
    EXPECT_EQ(qd::GetDocumentExtent(instance, 'x'), 0);
  });
}

TEST_F(PageView, PageInfoRecordOfPageOne) {
  EnterPageView();
  SetText(Paragraphs(12).c_str());
  Layout();
  LinesPerPage(5);
  qd::PageInfoRecord record{};
  // A recognisable value, to show that filling the record leaves this field alone.
  record.caller_field = 50;
  ASSERT_EQ(Send(QDM_GETPAGEINFO, 1, &record), 1);
  qd::PageInfoRecord got = record;  // packed: read through copies
  EXPECT_EQ(V(got.caller_field), 50) << "left as the caller set it";
  EXPECT_EQ(V(got.section), 1);
  EXPECT_EQ(V(got.page_in_section), 1);
  EXPECT_EQ(V(got.first_position), 0);
  EXPECT_EQ(V(got.char_count), 5 * 4) << "five paragraphs of three characters and a mark";
  // The page starts below the gap at y 567; the text rectangle is the page less its margins on all
  // four sides.
  const int32_t page_rect[4] = {0, kGap, kPageWidth, kGap + page_height_};
  const int32_t text_rect[4] = {kSideMargin, kGap + kTopMargin, kPageWidth - kSideMargin,
                                kGap + page_height_ - kTopMargin};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(V(got.page_rect[i]), page_rect[i]) << i;
    EXPECT_EQ(V(got.text_rect[i]), text_rect[i]) << i;
  }
  ASSERT_EQ(Send(QDM_GETPAGEINFO, 3, &record), 1);
  got = record;
  // Ten paragraphs of four characters come before page 3. It holds the last two, 4 + 3 = 7
  // characters, as the final paragraph has no mark.
  EXPECT_EQ(V(got.first_position), 40);
  EXPECT_EQ(V(got.char_count), 7) << "to the document end";
  EXPECT_EQ(Send(QDM_GETPAGEINFO, 0, &record), 0);
  EXPECT_EQ(Send(QDM_GETPAGEINFO, 4, &record), 0);
}

// A paragraph of n lines made with line breaks, after `before` one-line paragraphs.
std::u16string BrokenParagraphAfter(int before, int n) {
  // The leading paragraphs take four characters each, so the ruled one starts at before * 4. The
  // vertical tab breaks a line without ending the paragraph, and the closing "end" gives the ruled
  // paragraph a successor. With 1 and 3 the text is "one\nln\vln\vln\nend".
  std::u16string text;
  for (int i = 0; i < before; ++i) text += u"one\n";
  for (int i = 0; i < n; ++i) text += i + 1 < n ? u"ln\v" : u"ln";
  return text + u"\nend";
}

struct BreakRuleCase {
  const char* name;
  int before;       // one-line paragraphs before the ruled paragraph
  int lines;        // lines of the ruled paragraph
  uint32_t flags;   // its paragraph flags
  int page_two;     // document line that must begin page 2
};

TEST_F(PageView, BreakRulesMoveThePageBreak) {
  const BreakRuleCase cases[] = {
      {"no rule: the break falls where the page is full", 1, 5, 0, 5},
      {"widow control: five lines breaking before the fifth break before the fourth", 1, 5, 0x20, 4},
      {"widow control: three lines move whole", 3, 3, 0x20, 3},
      {"keep together moves the whole paragraph", 2, 4, 0x1, 2},
      {"keep together stays when its first line begins the page", 0, 7, 0x1, 5},
  };
  for (const BreakRuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EnterPageView();
    SetText(BrokenParagraphAfter(c.before, c.lines).c_str());
    Layout();
    LinesPerPage(5);
    SetParagraphFlags(c.before * 4, c.flags);
    Layout();
    const std::vector<int> starts = PageStarts();
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[1], c.page_two);
    const std::vector<Line> lines = Lines();
    const Line& first = lines[static_cast<size_t>(c.page_two)];
    EXPECT_EQ(first.page, 2);
    EXPECT_EQ(first.flags & 0x40002u, 0x40002u);
    // The second page's top, one page height and two gaps down, plus the top margin: a line moved
    // by a rule lands at the head of the text area like any other.
    EXPECT_EQ(first.top, kGap + page_height_ + kGap + kTopMargin);
    // The line just before the break must still be on page 1, so the rule moved no more than the
    // case says.
    EXPECT_EQ(lines[static_cast<size_t>(c.page_two) - 1].page, 1);
  }
}

TEST_F(PageView, KeepWithNextChainsMoveBackUnlessTheyReachThePageTop) {
  struct Case {
    const char* name;
    int first_kept, last_kept;  // paragraphs kept with the next one
    // Without flags page 2 would begin at paragraph 5. Paragraphs 2, 3 and 4 each hold on to the
    // next, so the break moves back to 2; a chain from 0 to 4 fills page 1 from its first line and
    // leaves no earlier place to break.
    int page_two;
  } cases[] = {
      {"the chain of paragraphs 3 to 5 goes with paragraph 6", 2, 4, 2},
      {"a chain back to the page's first line stays", 0, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnterPageView();
    SetText(Paragraphs(8).c_str());
    Layout();
    LinesPerPage(5);
    // Paragraphs are four characters long, so p * 4 is the start of paragraph p.
    for (int p = c.first_kept; p <= c.last_kept; ++p) SetParagraphFlags(p * 4, 0x8);
    Layout();
    const std::vector<int> starts = PageStarts();
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[1], c.page_two);
  }
}

// Placing the laid-out lines on their pages again (as when blocks behind an edit move) lands
// every line where the layout put it, the break rules included.
TEST_F(PageView, ReplacingLaidOutLinesKeepsTheirPages) {
  // The positions are character offsets: 8, 12 and 16 are the starts of paragraphs 2, 3 and 4, and
  // in the broken texts 4 and 8 are the starts of the ruled paragraph.
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::pair<int, uint32_t>> flags;  // paragraph start and its paragraph flags
  } cases[] = {
      {"a keep-with-next chain moved to page 2", Paragraphs(8), {{8, 0x8}, {12, 0x8}, {16, 0x8}}},
      {"widow control", BrokenParagraphAfter(1, 5), {{4, 0x20}}},
      {"keep together", BrokenParagraphAfter(2, 4), {{8, 0x1}}},
      {"plain pages", Paragraphs(12), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnterPageView();
    SetText(c.text.c_str());
    Layout();
    LinesPerPage(5);
    for (const auto& [position, flags] : c.flags) SetParagraphFlags(position, flags);
    Layout();
    const std::vector<Line> laid_out = Lines();
    // On a single page there would be no break for the second placement to get wrong.
    ASSERT_GE(PageCount(), 2);
    WithInstance([](qd::CEditorInstance* instance) {
      for (qd::CTextBlock* block = instance->first_block; block; block = block->next) {
        // Places the lines from their stored heights and flags with no layout run in between, so a
        // difference found below comes from the placement.
        EXPECT_EQ(qd::ReassignBlockPages(instance, block, nullptr), 0);
      }
    });
    const std::vector<Line> placed = Lines();
    ASSERT_EQ(placed.size(), laid_out.size());
    for (size_t i = 0; i < placed.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(placed[i].top, laid_out[i].top);
      EXPECT_EQ(placed[i].page, laid_out[i].page);
      EXPECT_EQ(placed[i].page_in_section, laid_out[i].page_in_section);
      EXPECT_EQ(placed[i].column, laid_out[i].column);
      EXPECT_EQ(placed[i].flags & 0x40002u, laid_out[i].flags & 0x40002u);
    }
  }
}

TEST_F(PageView, PageBreakBeforeOpensANewPage) {
  EnterPageView();
  SetText(Paragraphs(6).c_str());
  Layout();
  LinesPerPage(5);
  SetParagraphFlags(2 * 4, 0x10);
  Layout();
  // Two lines stay on page 1 although it has room for five, and the remaining four fit on page 2.
  EXPECT_EQ(PageStarts(), (std::vector<int>{0, 2}));
  EXPECT_EQ(PageCount(), 2);
}

TEST_F(PageView, LinesFlowIntoTheSecondColumnBeforeANewPage) {
  EnterPageView();
  SetText(Paragraphs(12).c_str());
  Layout();
  LinesPerPage(5);
  ASSERT_NE(SendMessageW(window_, QDM_SETEQUALCOLUMNS, 2, 720), 0);
  Layout();
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 12u);
  const int32_t text_top = kGap + kTopMargin;
  EXPECT_EQ(lines[5].column, 2);
  EXPECT_EQ(lines[5].page, 1);
  EXPECT_EQ(lines[5].flags & 0x40000u, 0x40000u);
  EXPECT_EQ(lines[5].top, text_top);
  // (11906 - 2268 - 720) / 2 = 4459, so the second band starts at 1134 + 4459 + 360 = 5953. The
  // first band starts at the page's left edge, hence the box_left of 0 for lines of column 1.
  const int32_t column_width = (kPageWidth - 2 * kSideMargin - 720) / 2;
  // A line's box is its column's band: from the middle of the gap on its left.
  EXPECT_EQ(lines[5].box_left, kSideMargin + column_width + 720 / 2);
  EXPECT_EQ(lines[4].box_left, 0);
  EXPECT_EQ(lines[10].page, 2) << "both columns of page 1 are full";
  EXPECT_EQ(lines[10].column, 1);
  EXPECT_EQ(lines[10].box_left, 0);
  EXPECT_EQ(PageCount(), 2);
  WithInstance([&](qd::CEditorInstance* instance) {
    // The count is of columns that hold lines on the page of the given line, not of those the
    // section defines: page 2 holds two lines, both in its first column.
    EXPECT_EQ(qd::GetPageColumnCount(instance->first_block, 1), 2);
    EXPECT_EQ(qd::GetPageColumnCount(instance->first_block, 11), 1);
  });
}

// In a section of two columns whose text fills only the first, that column is the page's
// last: its lines reach to the right edge for the searches by x.
TEST_F(PageView, LinesOfTheLastUsedColumnHaveNoRightLimit) {
  EnterPageView();
  SetText(Paragraphs(3).c_str());
  Layout();
  LinesPerPage(5);
  ASSERT_NE(SendMessageW(window_, QDM_SETEQUALCOLUMNS, 2, 720), 0);
  Layout();
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(lines[1].column, 1);
  ASSERT_NE(lines[1].flags & qd::kLineOnColumnPage, 0u);
  WithInstance([&](qd::CEditorInstance* instance) {
    const qd::CTextBlock* block = instance->first_block;
    ASSERT_EQ(qd::GetPageColumnCount(block, 1), 1);
    const qd::LineEntry& second = block->Line(2);
    // 100 twips to the right of the stored box, a place that a search limited by the box would
    // miss.
    const int32_t beyond = second.box_left + second.box_width + 100;
    const struct {
      int32_t x;
      int32_t line;
    } cases[] = {{second.box_left, 2}, {beyond, 2}, {second.box_left - 1, 0}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.x);
      int32_t found = 0;
      const qd::CTextBlock* in = nullptr;
      const int32_t y = qd::FindLineBelowAtX(1, block, &found, &in, c.x, instance);
      EXPECT_EQ(found, c.line);
      if (c.line != 0) {
        EXPECT_EQ(y, qd::BlockTop(instance, block) + second.top);
        found = 0;
        EXPECT_EQ(qd::FindLineAboveAtX(3, block, &found, &in, c.x, instance), y);
        EXPECT_EQ(found, 2);
      }
    }
    // The point hit test has no right limit there either.
    int32_t at = 0;
    // Halfway down the line, so that rounding at its upper or lower edge cannot choose a
    // neighbour.
    const POINT point{beyond, qd::BlockTop(instance, block) + second.top + second.height / 2};
    EXPECT_EQ(qd::FindBlockLineAtPoint(instance, point, &at, 0), block);
    EXPECT_EQ(at, 2);
    // Reloaded with its geometry, such a line's box reaches the page's right edge.
    qd::TextBlockAccess access{};
    // The line state is loaded through this access, so the block stays locked until both records
    // have been read.
    ASSERT_EQ(qd::LockTextBlock(instance->first_block, &access, false), qd::kOk);
    qd::LineFormatRecord record{};
    record.line_index = 2;
    qd::SectionGeometry geometry{};
    qd::LoadLineState(&access, &record, instance->first_block, instance, &geometry);
    EXPECT_EQ(V(record.box_left), V(second.box_left));
    // Only the record is widened: the entry's stored box is unchanged, which the load without a
    // geometry shows.
    EXPECT_EQ(V(record.box_right), kPageWidth);
    qd::LineFormatRecord plain{};
    plain.line_index = 2;
    qd::LoadLineState(&access, &plain, instance->first_block, instance, nullptr);
    EXPECT_EQ(V(plain.box_right), second.box_left + second.box_width) << "without a geometry the box stays";
    qd::UnlockTextBlock(instance->first_block, &access);
  });
}

// Fitting the text width measures the caret's page at its first line: a continuous section
// of wider margins that begins further down the page does not decide the zoom.
TEST_F(PageView, FittingTheTextWidthMeasuresTheCaretsPageAtItsFirstLine) {
  EnterPageView();
  SetText(Paragraphs(12).c_str());
  Layout();
  LinesPerPage(5);
  // Section 2 starts at paragraph 2, so page 1 carries text of both margin widths.
  ASSERT_EQ(SendMessageW(window_, QDM_INSERTSECTIONBREAK, 0x100, 2 * 4), 1);
  const RECT wide{3000, kTopMargin, 3000, kTopMargin};
  ASSERT_EQ(Send(QDM_SETPAGEMARGINS, (2 << 16) | 2, &wide), 2);
  Layout();
  ASSERT_EQ(Lines()[3].page, 1) << "the second section begins inside page 1";
  // The caret stands in the second section while its page begins in the first. Had the zoom been
  // taken from the caret's own section, the result would differ.
  SelectParagraphOf(3 * 4);
  Layout();
  RECT client{};
  GetClientRect(window_, &client);
  // The client width in twips, scaled by 100 because zoom is a percentage. The multiplication by
  // 1440 comes before the division by 96, so integer arithmetic loses nothing.
  const int32_t client_times_100 = client.right * 1440 / 96 * 100;
  const int32_t first_section_text = kPageWidth - 2 * kSideMargin;
  EXPECT_EQ(SendMessageW(window_, QDM_SETZOOM, 0, 3 << 16), 1);
  int zoom = 0;
  WithInstance([&](qd::CEditorInstance* instance) { zoom = instance->zoom; });
  // The first section's text is 11906 - 2268 = 9638 wide, 10205 with the gap. A client 600 pixels
  // wide gives 900000 / 10205 = 88; the second section's 5906 would give 900000 / 6473 = 139.
  EXPECT_EQ(zoom, client_times_100 / (first_section_text + kGap));
}

TEST_F(PageView, NumberingRestartsWithTheSecondSection) {
  // Pages of five paragraphs; the second section begins at paragraph 15 (the top of page 4)
  // or at paragraph 17 (inside page 4).
  struct Case {
    const char* name;
    int paragraph;
    WPARAM start;
    int32_t page4, page5, first_range;
  } cases[] = {
      {"restart at the top of page 4", 15, 0x200, 1, 2, 3},
      {"restart inside page 4", 17, 0x100, 4, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnterPageView();
    SetText(Paragraphs(30).c_str());
    Layout();
    LinesPerPage(5);
    ASSERT_EQ(SendMessageW(window_, QDM_INSERTSECTIONBREAK, c.start, c.paragraph * 4), 1);
    // The restart is set on section 2 alone, and the layout that follows brings it into the page
    // numbers.
    ASSERT_EQ(SendMessageW(window_, QDM_SETSECTIONFLAGS, 2, 0x400), 2);
    Layout();
    EXPECT_EQ(PageCount(), 6);
    EXPECT_EQ(Shown(4), c.page4);
    EXPECT_EQ(Shown(5), c.page5);
    int32_t range = 0;
    EXPECT_EQ(Shown(2, &range), 2);
    EXPECT_EQ(range, c.first_range) << "the first numbering range ends before the restarting page";
    EXPECT_EQ(Shown(6, &range), c.page5 + 1);
    const std::vector<Line> lines = Lines();
    // The section break adds no line, so paragraph indexes are still line indexes.
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[static_cast<size_t>(c.paragraph)].flags & 0x404000u, 0x404000u);
    EXPECT_EQ(lines[20].page_in_section, 2);
  }
}

// An edit repaginates to what a fresh layout of the same text gives.
TEST_F(PageView, EditsRepaginateLikeAFreshLayout) {
  EnterPageView();
  SetText(Paragraphs(60).c_str());
  Layout();
  LinesPerPage(5);
  // 60 lines at five a page fill exactly 12 pages, so a single extra line has to open a
  // thirteenth.
  const std::vector<Line> before = Lines();
  // A line break on page 6 pushes every later line one place on.
  const INT caret[2] = {26 * 4 + 1, 26 * 4 + 1};
  // Position 105 is just after the "p" of paragraph 26. Setting the caret there also yields the
  // block and the offset within it that the store call needs.
  Send(QDM_SETSEL, 1, caret);
  const char16_t mark = u'\v';
  WithInstance([&](qd::CEditorInstance* instance) {
    qd::CaretPosition at = instance->caret;
    ASSERT_EQ(qd::InsertDeleteText(instance, at.block, at.offset, 1, &mark, true, 0), qd::kOk);
    // The store is called directly, so the caret, the anchor and the pending length are brought up
    // to date by hand, as the state after typing one character, before the layout reads them.
    at.offset = static_cast<uint16_t>(at.offset + 1);
    instance->caret = at;
    qd::AnchorPosition anchor = instance->anchor;
    anchor.block = at.block;
    anchor.offset = at.offset;
    instance->anchor = anchor;
    instance->pending_insertion_length = 1;
    (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance, qd::kReformatFormatChanged);
  });
  const std::vector<Line> edited = Lines();
  ASSERT_EQ(edited.size(), before.size() + 1);
  EXPECT_EQ(PageCount(), 13);
  // The first copy holds what the repagination after the edit gave; this lays everything out from
  // scratch for comparison.
  Layout();
  const std::vector<Line> fresh = Lines();
  ASSERT_EQ(fresh.size(), edited.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(edited[i].top, fresh[i].top);
    EXPECT_EQ(edited[i].page, fresh[i].page);
    EXPECT_EQ(edited[i].page_in_section, fresh[i].page_in_section);
    EXPECT_EQ(edited[i].flags & 0x40002u, fresh[i].flags & 0x40002u);
  }
  std::vector<int> starts;
  // The new line shifts the later ones along by one, but each page still takes five lines, so
  // pages begin at 0, 5 and so on to 60, which is 13 starts.
  for (int i = 0; i <= 60; i += 5) starts.push_back(i);
  EXPECT_EQ(PageStarts(), starts);
}

}  // namespace
}  // namespace layout_test
