// Section geometry over line tables written by hand: the vertical part from a page's first
// line, the geometry at a y, the header and footer part with a registry of our own, the page
// frame in twips and in device units, and finding a section by number.
#include <gtest/gtest.h>

#include <vector>

#include "format/section_geometry.h"
#include "format/section_header_footer.h"
#include "format/section_ops.h"
#include "layout/line_entry.h"
#include "layout/twips_mapping.h"
#include "qdwin/gdi.h"
#include "store/block_tops.h"
#include "store/section_entries.h"
#include "store/store_fixture.h"

namespace qd {
namespace {

// One row of a hand-written table. The header extent comes last with a default of 0, so rows may
// leave it out.
struct LineSpec {
  uint16_t first_char;
  uint16_t page;
  int16_t page_in_section;
  int32_t top;
  int16_t height;
  uint32_t flags;
  int16_t header_extent = 0;
};

constexpr int32_t kLineHeight = 240;
// Page height 16838 plus the gap of 567 between pages, 17405 in all. The same 567 separates
// page_bottom and next_page_top in the checks below.
constexpr int32_t kPageTwo = 16838 + 567;  // the second page's top edge in page view

// Writes line tables directly instead of laying out text, so the line tops and page breaks that
// the tests compare with are fixed numbers.
class GeometryDocument : public testing_store::StoreTest {
 protected:
  // Replaces the block's line table; the trailing record follows the last line.
  static void SetLines(CTextBlock* block, const std::vector<LineSpec>& specs) {
    // The array holds one record more than line_count says, because the trailing record is stored
    // but is not counted as a line.
    ASSERT_TRUE(block->lines.Resize(static_cast<uint32_t>(specs.size() + 1)));
    block->line_count = static_cast<int32_t>(specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
      LineEntry& line = block->lines[static_cast<uint32_t>(i)];
      // Clears the fields that a LineSpec does not carry, so nothing of an earlier table stays in
      // the entry.
      line = LineEntry{};
      line.paragraph = 1;
      line.column = 1;
      line.first_char = specs[i].first_char;
      line.page = specs[i].page;
      line.page_in_section = specs[i].page_in_section;
      line.top = specs[i].top;
      line.height = specs[i].height;
      line.flags = specs[i].flags;
      line.header_extent = specs[i].header_extent;
    }
    LineEntry& trailing = block->lines[static_cast<uint32_t>(specs.size())];
    trailing = LineEntry{};
    trailing.paragraph = 2;
    // Reads the block's current length, so the text must be inserted before the table is set. The
    // next line takes the bottom of the last line from specs.back(), which needs at least one
    // spec.
    trailing.first_char = block->length;
    trailing.top = specs.back().top + specs.back().height;
  }

  // "one two three four": two lines on page 1, two on page 2 (the third with a header extent
  // above the top margin).
  void TwoPages() {
    ASSERT_EQ(kOk, Insert(first(), 0, u"one two three four"));
    instance()->view_mode = kViewPage;
    SetLines(first(), {{0, 1, 1, 1134, kLineHeight, kLineBeginsPage},
                       {4, 1, 1, 1134 + kLineHeight, kLineHeight, 0},
                       {8, 2, 2, kPageTwo + 1500, kLineHeight, kLineBeginsPage, 1500},
                       {14, 2, 2, kPageTwo + 1500 + kLineHeight, kLineHeight, 0}});
  }
};

TEST_F(GeometryDocument, VerticalPartStartsAtThePagesFirstLine) {
  TwoPages();
  struct Case {
    int offset;
    int32_t line;
    int32_t page_top, text_top;
    uint16_t page;
  };
  const Case cases[] = {
      {5, 2, 0, 1134, 1},
      {10, 3, kPageTwo, kPageTwo + 1500, 2},  // the header extent is larger than the margin
      {15, 4, kPageTwo, kPageTwo + 1500, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SectionGeometry g{};
    ASSERT_EQ(kOk, GetSectionGeometry(instance(), first(), c.offset, 0, kGeometryVertical, c.line, 1, &g));
    EXPECT_EQ(g.filled, kGeometryVertical);
    EXPECT_EQ(g.page_number, c.page);
    EXPECT_EQ(g.page_top, c.page_top);
    EXPECT_EQ(g.text_top, c.text_top);
    EXPECT_EQ(g.page_bottom, c.page_top + 16838);
    // The bottom margin of 1134 is taken off the page height: 15704 on page 1 and 17405 + 15704 =
    // 33109 on page 2. The table has no footnotes, so the bottom less footnotes is the same value.
    EXPECT_EQ(g.text_bottom, c.page_top + 16838 - 1134);
    EXPECT_EQ(g.text_bottom_less_footnotes, g.text_bottom);
    EXPECT_EQ(g.next_page_top, g.page_bottom + 567);
    // Only the vertical part was asked for. The record went in zeroed, so these -1 values show
    // that the call itself marks header and footer as absent.
    EXPECT_EQ(g.header_kind, -1);
    EXPECT_EQ(g.footer_top, -1);
  }
  SectionGeometry g{};
  EXPECT_EQ(kErrorGeometryNoLine, GetSectionGeometry(instance(), first(), 0, 0, kGeometryVertical, 0, 1, &g))
      << "line 0 names a line of the block before, and the first block has none";
  EXPECT_EQ(kErrorGeometry, GetSectionGeometry(instance(), first(), 0, 0, kGeometryVertical, 9, 1, &g));
}

TEST_F(GeometryDocument, GeometryAtYFindsThePageAndMovesOnBelowTheNextPageTop) {
  TwoPages();
  struct Case {
    int32_t y;
    int32_t line;  // the page's first line
    int32_t page_top;
  };
  const Case cases[] = {
      {0, 1, 0},                            // above the first line: the first page
      {1134 + kLineHeight + 10, 1, 0},      // on the second line of page 1
      {16838 + 100, 1, 0},                  // in the gap below page 1
      {kPageTwo, 3, kPageTwo},              // at the next page top: page 2
      {kPageTwo + 1500 + 300, 3, kPageTwo}, // on the last line
      {80000, 3, kPageTwo},                 // below the document: its last page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    SectionGeometry g{};
    // Both start with values that no case expects, so a call that leaves the line or the error
    // unwritten fails the checks.
    int32_t line = -1;
    ErrorCode error = 0xFFFF;
    EXPECT_EQ(GetSectionGeometryAtY(instance(), c.y, &line, &g, &error), first());
    EXPECT_EQ(error, kOk);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(g.page_top, c.page_top);
    // The caller passes no parts to fill: the lookup by y delivers the horizontal and the vertical
    // part together.
    EXPECT_EQ(g.filled, kGeometryHorizontal | kGeometryVertical);
    EXPECT_EQ(g.text_left, 1134);
    EXPECT_EQ(kOk, QuerySectionGeometryAtY(instance(), c.y, &g));
  }
}

TEST_F(GeometryDocument, GeometryAtYWithoutLinesFails) {
  first()->lines.Free();
  // The count goes to 0 together with the array, so the block does not claim lines that it no
  // longer has.
  first()->line_count = 0;
  SectionGeometry g{};
  int32_t line = 5;
  ErrorCode error = kOk;
  EXPECT_EQ(GetSectionGeometryAtY(instance(), 100, &line, &g, &error), nullptr);
  EXPECT_EQ(error, kErrorGeometryNoLineTable);
  // The line number is reset from 5 to 0 on failure, so a caller does not go on with a stale one.
  EXPECT_EQ(line, 0);
  EXPECT_EQ(QuerySectionGeometryAtY(instance(), 100, &g), kErrorGeometryNoLineTable);
}

TEST_F(GeometryDocument, PageFirstLineIsFoundInAnEarlierBlock) {
  TwoPages();
  ASSERT_EQ(kOk, InsertTextBlock(instance(), first(), 0, first(), 0, 0));
  CTextBlock* second = first()->next;
  ASSERT_NE(second, nullptr);
  // The new block is placed at 17405 + 1500 + 480 = 19385, where the first block's last line ends.
  // Line tops count from the top of their block, so the line set next has top 0.
  SetBlockTop(instance(), second, kPageTwo + 1500 + 2 * kLineHeight);
  SetLines(second, {{0, 2, 2, 0, kLineHeight, 0}});  // page 2 goes on in the second block
  SectionGeometry g{};
  ASSERT_EQ(kOk, GetSectionGeometry(instance(), second, 0, 0, kGeometryVertical, 1, 1, &g));
  EXPECT_EQ(g.page_top, kPageTwo);
  EXPECT_EQ(g.text_top, kPageTwo + 1500);
  ASSERT_EQ(kOk, GetSectionGeometry(instance(), second, 0, 0, kGeometryVertical, 0, 1, &g))
      << "line 0: the last line of the block before";
  EXPECT_EQ(g.page_top, kPageTwo);
  int32_t line = 0;
  ErrorCode error = kOk;
  // y is 19395, inside the second block, but the block and the line handed back are those of the
  // page's first line, not those of the line under y.
  EXPECT_EQ(GetSectionGeometryAtY(instance(), BlockTop(instance(), second) + 10, &line, &g, &error), first());
  EXPECT_EQ(line, 3);
}

// ---- header and footer part ----

struct FakeRegistry {
  uint16_t known[4];
  int32_t heights[4];
};
// Global because FakeLookup gets no context argument; a test fills it before the call that does
// the lookup.
FakeRegistry g_registry{};

// Stands in for the registry lookup. The made-up window handle is 0x7000 plus the link, so a test
// can tell from the handle which link was looked up. When the link is unknown the result is false
// and *view is left as it was.
bool FakeLookup(uint16_t link, HeaderFooterLinkView* view) {
  for (int i = 0; i < 4; ++i) {
    // Without the test for 0, link 0, which means that nothing is linked, would match an unused
    // slot.
    if (link != 0 && g_registry.known[i] == link) {
      *view = HeaderFooterLinkView{reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7000 + link)), g_registry.heights[i]};
      return true;
    }
  }
  return false;
}

// Each pair is a kind and its link. Kinds that are not named keep link 0 and count as not linked.
SectionEntry EntryWithLinks(std::vector<std::pair<int, uint16_t>> links) {
  SectionEntry entry{};
  for (auto [kind, link] : links) entry.links[kind] = link;
  return entry;
}

TEST(HeaderFooterKinds, ChosenPerPage) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, uint16_t>> links;
    int page_in_section, page;
    int header, footer;
  };
  // In these rows kinds 0, 1 and 4 are the plain, first-page and even-page headers, and 2, 3 and 5
  // the footers in the same order. The first-page kind goes by the page within the section, as row
  // three shows on page 5. Even or odd goes by the page number: the last row is page 2 of its
  // section but page 3 of the document, so the even header is not taken.
  const std::vector<Case> cases = {
      {"nothing linked", {}, 1, 1, -1, -1},
      {"plain only, first page", {{0, 1}, {2, 2}}, 1, 1, 0, 2},
      {"first-page kinds on the section's first page", {{0, 1}, {1, 3}, {2, 2}, {3, 4}}, 1, 5, 1, 3},
      {"first-page kinds on a later page", {{0, 1}, {1, 3}, {2, 2}, {3, 4}}, 2, 6, 0, 2},
      {"even page with even kinds", {{0, 1}, {4, 5}, {2, 2}, {5, 6}}, 2, 4, 4, 5},
      {"odd page with even kinds", {{0, 1}, {4, 5}, {2, 2}, {5, 6}}, 3, 5, 0, 2},
      {"first page wins over even", {{1, 3}, {4, 5}}, 1, 2, 1, -1},
      {"even chosen but no plain kind: the even one", {{4, 5}}, 2, 2, 4, -1},
      {"odd page, only an even header", {{4, 5}}, 2, 3, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SectionEntry entry = EntryWithLinks(c.links);
    EXPECT_EQ(SelectHeaderKind(entry, c.page_in_section, c.page), c.header);
    EXPECT_EQ(SelectFooterKind(entry, c.page_in_section, c.page), c.footer);
  }
}

TEST(HeaderFooterKinds, GeometryFlagsNameTheKindsTheSectionHas) {
  const SectionEntry entry = EntryWithLinks({{0, 1}, {2, 2}, {4, 5}});
  const uint32_t format_flags = 0x80000A20 | SameAsPreviousBit(2) | SameAsPreviousBit(3);
  // Kind 0 and 4 are the section's own; kind 2 is shared with the previous section; the
  // same-as-previous bit of kind 3, which has no window, is dropped.
  EXPECT_EQ(HeaderFooterGeometryFlags(entry, format_flags), 0x80000A20u | 0x1u | 0x80u | SameAsPreviousBit(2));
  // With no links the six bits 0x3F0000 are dropped and no kind bit is added, so 0x803F0A20 comes
  // back as 0x80000A20.
  EXPECT_EQ(HeaderFooterGeometryFlags(SectionEntry{}, 0x803F0A20), 0x80000A20u);
}

TEST(HeaderFooterKinds, PositionsOnThePage) {
  SectionFormat format{};
  InitDefaultSectionFormat(&format);
  format.header_distance = 500;
  format.first_header_distance = 700;
  format.footer_distance = 400;
  format.first_footer_distance = 600;
  g_registry = FakeRegistry{{1, 2, 3, 4}, {900, 800, 700, 650}};
  // Links and kinds are numbered differently on purpose: kind 1 has link 3 and kind 3 has link 4.
  // Taking a kind for a link would give another window or height than the one expected, such as
  // 700 instead of 650 for the first-page footer.
  const SectionEntry entry = EntryWithLinks({{0, 1}, {1, 3}, {2, 2}, {3, 4}});
  SectionGeometry g{};
  g.page_top = 20000;
  g.page_bottom = 20000 + 16838;
  FillHeaderFooterGeometry(entry, format, 2, 2, &g, FakeLookup);
  EXPECT_EQ(g.header_kind, 0);
  // A header is placed by its top, page top plus distance, and its height does not enter. A footer
  // is placed by its bottom: 36838 - 400 = 36438, and its top is 800 higher at 35638.
  EXPECT_EQ(g.header_top, 20500);
  EXPECT_EQ(g.header_window, reinterpret_cast<HWND>(0x7001));
  EXPECT_EQ(g.footer_kind, 2);
  EXPECT_EQ(g.footer_bottom, 20000 + 16838 - 400);
  EXPECT_EQ(g.footer_top, 20000 + 16838 - 400 - 800) << "less the footer's measured height";
  EXPECT_EQ(g.footer_window, reinterpret_cast<HWND>(0x7002));

  FillHeaderFooterGeometry(entry, format, 1, 1, &g, FakeLookup);
  EXPECT_EQ(g.header_kind, 1);
  EXPECT_EQ(g.header_top, 20700) << "the first-page distance";
  EXPECT_EQ(g.footer_kind, 3);
  EXPECT_EQ(g.footer_bottom, 20000 + 16838 - 600);
  EXPECT_EQ(g.footer_top, g.footer_bottom - 650);

  // Now the registry knows only link 2. The record still holds the values of the last call, so the
  // header fields must be overwritten with -1 and null, while the footer is still found.
  g_registry = FakeRegistry{{2, 0, 0, 0}, {800, 0, 0, 0}};
  FillHeaderFooterGeometry(entry, format, 2, 2, &g, FakeLookup);
  EXPECT_EQ(g.header_kind, -1) << "a link the registry does not hold has no window";
  EXPECT_EQ(g.header_top, -1);
  EXPECT_EQ(g.header_window, nullptr);
  EXPECT_EQ(g.footer_kind, 2);

  FillHeaderFooterGeometry(entry, format, 2, 2, &g);  // the real registry holds no links yet
  EXPECT_EQ(g.header_kind, -1);
  EXPECT_EQ(g.footer_kind, -1);
  EXPECT_EQ(g.footer_bottom, -1);
  EXPECT_EQ(g.footer_top, -1);
}

// ---- page frame ----

SectionGeometry FrameGeometry() {
  SectionGeometry g{};
  g.page_left = 0;
  g.page_right = 11906;
  g.text_left = 1134;
  g.text_right = 1134 + 9638;
  g.page_top = 20000;
  g.text_top = 21134;
  g.page_bottom = 20000 + 16838;
  g.text_bottom = g.page_bottom - 1134;
  g.text_bottom_less_footnotes = g.text_bottom - 500;
  g.header_top = 20567;
  g.footer_bottom = g.page_bottom - 567;
  const int16_t widths[4] = {10, 20, 40, 0};
  const int16_t distances[4] = {100, 200, 300, 400};
  for (int k = 0; k < 4; ++k) {
    g.border_widths[k] = widths[k];
    g.border_distances[k] = distances[k];
  }
  return g;
}

// Works on a memory device context and a bare instance, without a window or a document. At 96 dpi
// and zoom 100 a pixel is 1440 / 96 = 15 twips.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
    instance_.zoom = 100;
    instance_.screen_resolution = 96;
  }
  void TearDown() override { DeleteDC(dc_); }
  HDC dc_ = nullptr;
  CEditorInstance instance_{};
};

TEST_F(FrameTest, FrameInTwipsRelativeToThePageTop) {
  struct Case {
    const char* what;
    int16_t flags;
    RECT expected;
  };
  const SectionGeometry base = FrameGeometry();
  // Measured from the page edge, only the distance counts. Measured from the text, the line's
  // width is added on the outside: the left edge is 1134 - (100 + 10) = 1024. The width used is
  // the raw 10, not the 15 it is rounded to in the widths. With 0x2 and 0x4 the top starts from
  // the header top and the bottom from the footer bottom.
  const Case cases[] = {
      {"from the page edge", 0, {100, 200, 11906 - 300, 16838 - 400}},
      {"from the text", 0x1, {1134 - 110, 1134 - 220, 1134 + 9638 + 340, 16838 - 1134 - 500 + 400}},
      {"around header and footer", 0x1 | 0x2 | 0x4, {1134 - 110, 567 - 220, 1134 + 9638 + 340, 16838 - 567 + 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SectionGeometry g = base;
    g.border_flags = c.flags;
    RECT frame{};
    // Starts at -1 so that the 0 expected for the side without a line has to be written by the
    // call.
    int32_t widths[4] = {-1, -1, -1, -1};
    SectionGeometryToDevice(&instance_, g, dc_, false, &frame, widths);
    EXPECT_EQ(frame.left, c.expected.left);
    EXPECT_EQ(frame.top, c.expected.top);
    EXPECT_EQ(frame.right, c.expected.right);
    EXPECT_EQ(frame.bottom, c.expected.bottom);
    // One pixel at 96 dpi and zoom 100 is 15 twips: 10 grows to 15, 20 and 40 fall to whole
    // pixels; a side without a line stays without one.
    EXPECT_EQ(widths[0], 15);
    EXPECT_EQ(widths[1], 15);
    EXPECT_EQ(widths[2], 30);
    EXPECT_EQ(widths[3], 0);
  }
  SectionGeometry g = base;
  g.border_flags = 0x1 | 0x2 | 0x4;
  // The flags still ask for header and footer, but -1 says that the page has neither, so both
  // edges fall back to those of the text case above.
  g.header_top = g.footer_bottom = -1;
  RECT frame{};
  int32_t widths[4];
  SectionGeometryToDevice(&instance_, g, dc_, false, &frame, widths);
  EXPECT_EQ(frame.top, 1134 - 220) << "no header: the frame starts at the text";
  EXPECT_EQ(frame.bottom, 16838 - 1134 - 500 + 400) << "no footer: it ends below the text less footnotes";
}

TEST_F(FrameTest, FrameInDeviceUnitsLessTheScrollPosition) {
  SectionGeometry g{};
  g.page_right = 14400;  // 960 pixels at 96 dpi
  g.page_top = 20000;
  g.page_bottom = 20000 + 14400;
  const int16_t distances[4] = {150, 300, 450, 600};
  const int16_t widths_in[4] = {15, 30, 45, 0};
  for (int k = 0; k < 4; ++k) {
    g.border_distances[k] = distances[k];
    g.border_widths[k] = widths_in[k];
  }
  instance_.scroll_y = 20000;  // the page top is at the window's top
  // The device context is given its twips mapping first, since true in the call below asks for
  // device units. The calls that ask for twips do without it.
  SetTwipsMapping(dc_, 0, 100, 2, &instance_);
  RECT frame{};
  int32_t widths[4];
  SectionGeometryToDevice(&instance_, g, dc_, true, &frame, widths);
  // Border flags are 0, so distances count from the page edge: 150 / 15 = 10 and 300 / 15 = 20
  // pixels, then 960 - 30 = 930 and 960 - 40 = 920. The page top at 20000 drops out against the
  // scroll position.
  EXPECT_EQ(frame.left, 10);
  EXPECT_EQ(frame.top, 20);
  EXPECT_EQ(frame.right, 930);
  EXPECT_EQ(frame.bottom, 920);
  EXPECT_EQ(widths[0], 1);
  EXPECT_EQ(widths[1], 2);
  EXPECT_EQ(widths[2], 3);
  EXPECT_EQ(widths[3], 0);
}

// ---- finding a section ----

TEST_F(GeometryDocument, FindSectionCountsAcrossBlocks) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"aa\nbb\ncc"));
  ASSERT_EQ(kOk, InsertSectionEntry(first(), 3, 0, nullptr, kSectionNewPage, instance()));
  ASSERT_EQ(kOk, InsertSectionEntry(first(), 6, 0, nullptr, kSectionNewPage, instance()));
  // Two insertions give three entries, as the block already had one for its start.
  ASSERT_EQ(first()->sections.count, 3);
  ASSERT_EQ(kOk, InsertTextBlock(instance(), first(), 0, first(), 0, 0));
  CTextBlock* second = first()->next;
  ASSERT_EQ(kOk, Insert(second, 0, u"dd\nee"));
  ASSERT_EQ(kOk, InsertSectionEntry(second, 3, 0, nullptr, kSectionNewPage, instance()));
  struct Case {
    int section;
    CTextBlock* block;
    uint16_t index;
    int start;
  };
  // The start is an offset within the returned block. The second block's entry 0 carries section 3
  // on and is not counted again, so section 4 is its entry 1. Numbers 0 and 5 give a null block
  // but still kOk, so a caller must look at the pointer and not just at the error.
  const Case cases[] = {
      {1, first(), 0, 0}, {2, first(), 1, 3}, {3, first(), 2, 6},  // 3 goes on in the second block
      {4, second, 1, 3},  {5, nullptr, 0, 0}, {0, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    uint16_t index = 99;
    int start = 99;
    ErrorCode error = 0xFFFF;
    EXPECT_EQ(FindSection(instance(), c.section, &index, &start, &error), c.block);
    EXPECT_EQ(error, kOk);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(start, c.start);
  }
  // Only the pointer is taken away, and it must go back before the fixture tears the block down.
  // The checks in between are EXPECTs, which do not leave the test, so the last line is reached
  // even when one fails.
  SectionEntry* kept = second->sections.items;
  second->sections.items = nullptr;  // a block without its array
  uint16_t index = 0;
  int start = 0;
  ErrorCode error = kOk;
  EXPECT_EQ(FindSection(instance(), 4, &index, &start, &error), nullptr);
  EXPECT_EQ(error, kErrorGeometryNoSections);
  second->sections.items = kept;
}

}  // namespace
}  // namespace qd
