// Page size and margin changes through a real editor window, and what a new text does to them.
//
// The pass a change runs must lay out exactly what a fresh full layout of the same window
// gives. The default fixed view lays out only the lines its height shows, so there "exactly"
// also means: every line that fits, and not one more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "layout/editor_window_fixture.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "render/header_footer_placement.h"
#include "store/text_block.h"

namespace {

constexpr WPARAM kLayOutAtOnce = 2;

struct LineRow {
  int32_t top, height, first_char;
  bool operator==(const LineRow&) const = default;
};

struct WindowLayout {
  std::vector<LineRow> lines;
  int32_t document_height = 0;
  bool operator==(const WindowLayout&) const = default;
};

// n one-line paragraphs: far more than the window shows.
std::u16string ShortParagraphs(int n) {
  std::u16string text;
  for (int i = 1; i <= n; ++i) {
    text += u"Paragraph ";
    text += char16_t(u'A' + (i - 1) % 26);
    if (i < n) text += u"\n";
  }
  return text;
}

std::string Describe(const WindowLayout& layout) {
  std::string out = std::to_string(layout.lines.size()) + " lines:";
  for (const LineRow& row : layout.lines) {
    out += " [" + std::to_string(row.top) + "+" + std::to_string(row.height) + " @" + std::to_string(row.first_char) + "]";
  }
  return out;
}

class PageSettingsLayout : public layout_test::EditorWindowTest {
 protected:
  LRESULT Send(UINT message, WPARAM wparam, const void* lparam) {
    return SendMessageW(window_, message, wparam, reinterpret_cast<LPARAM>(lparam));
  }
  WindowLayout Layout() {
    WindowLayout layout;
    WithInstance([&](qd::CEditorInstance* instance) {
      layout.document_height = instance->document_height;
      const qd::CTextBlock* block = instance->first_block;
      for (int32_t i = 1; i <= block->line_count; ++i) {
        const qd::LineEntry& line = block->Line(uint32_t(i));
        layout.lines.push_back({line.top, line.height, line.first_char});
      }
    });
    return layout;
  }
  // What a full format-only pass of the same window gives.
  WindowLayout FreshLayout() {
    WithInstance([&](qd::CEditorInstance* instance) {
      (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance, qd::kReformatFormatOnly);
    });
    return Layout();
  }
  int32_t DocumentWidth() {
    int32_t width = 0;
    WithInstance([&](qd::CEditorInstance* instance) { width = instance->document_width; });
    return width;
  }
};

// The fixed view holds the lines from the top that fit in the window's height, and no more.
void ExpectFillsTheView(const WindowLayout& layout) {
  ASSERT_GT(layout.lines.size(), 1u);
  int32_t bottom = 0;
  for (const LineRow& row : layout.lines) {
    EXPECT_EQ(row.top, bottom);
    bottom = row.top + row.height;
  }
  EXPECT_LE(bottom, layout.document_height);
  EXPECT_GT(bottom + layout.lines.back().height, layout.document_height) << "a line that fits was left out";
}

TEST_F(PageSettingsLayout, FixedViewPassesAfterPageChangesLayOutEveryLineThatFits) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wparam;
    std::vector<INT> value;  // page size pair or margins RECT
  };
  const Case cases[] = {
      {"page one line high", QDM_SETPAGESIZE, 0, {11906, 2 * 720 + 400}},
      {"smaller paper", QDM_SETPAGESIZE, 0, {8391, 11906}},
      {"margins laid out at once", QDM_SETPAGEMARGINS, kLayOutAtOnce, {1440, 720, 1440, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(ShortParagraphs(50).c_str());
    // Margins that leave room for a page one line high; without a new layout yet.
    RECT margins{1134, 720, 1134, 720};
    ASSERT_EQ(Send(QDM_SETPAGEMARGINS, 0, &margins), 2);
    const WindowLayout loaded = Layout();
    ExpectFillsTheView(loaded);
    ASSERT_EQ(Send(c.message, c.wparam, c.value.data()), 2);
    const WindowLayout changed = Layout();
    EXPECT_EQ(changed, loaded) << "after the change: " << Describe(changed) << "\nafter loading: " << Describe(loaded);
    const WindowLayout fresh = FreshLayout();
    EXPECT_EQ(changed, fresh) << "after the change: " << Describe(changed) << "\nfresh: " << Describe(fresh);
    ExpectFillsTheView(fresh);
  }
}

// A full pass over a view that is already cut at its bottom keeps every line it showed: the
// first line beyond the old table is the one that does not fit, not the one before it.
TEST_F(PageSettingsLayout, RepeatedFullPassesKeepTheLineCount) {
  SetText(ShortParagraphs(40).c_str());
  const WindowLayout loaded = Layout();
  for (int pass = 1; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(FreshLayout(), loaded);
  }
}

// In page view the scroll width is the page width: a new page size sets it at once.
TEST_F(PageSettingsLayout, PageSizeChangeInPageViewSetsTheDocumentWidth) {
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, nullptr), 1);
  SetText(u"One\nTwo");
  for (INT width : {8391, 11906, 16838}) {
    SCOPED_TRACE(width);
    const INT size[2] = {width, 11906};
    ASSERT_EQ(Send(QDM_SETPAGESIZE, 0, size), 2);
    EXPECT_EQ(DocumentWidth(), width);
  }
}

// With several sections the scroll width is the widest page, and it follows every change of
// a section's page, of the section count and of the text.
TEST_F(PageSettingsLayout, ScrollWidthFollowsTheWidestSection) {
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, nullptr), 1);
  SetText(u"One\nTwo");
  EXPECT_EQ(DocumentWidth(), 11906);
  ASSERT_EQ(SendMessageW(window_, QDM_INSERTSECTIONBREAK, 0x200, LPARAM{4}), 1);
  ASSERT_EQ(Send(QDM_GETSECTIONCOUNT, 0, nullptr), 2);
  EXPECT_EQ(DocumentWidth(), 11906) << "the new section has the page of the one it split";
  const INT wide[2] = {16838, -1};
  ASSERT_EQ(Send(QDM_SETPAGESIZE, 2, wide), 2);
  EXPECT_EQ(DocumentWidth(), 16838);
  const INT narrow[2] = {8391, -1};
  ASSERT_EQ(Send(QDM_SETPAGESIZE, 2, narrow), 2);
  EXPECT_EQ(DocumentWidth(), 11906) << "the first section is now the widest";
  ASSERT_EQ(Send(QDM_SETPAGESIZE, 1, narrow), 2);
  EXPECT_EQ(DocumentWidth(), 8391);
  SetText(u"Again one section");
  EXPECT_EQ(DocumentWidth(), 11906) << "a new text has the default page";
}

// A header being edited stays over its page: a wider left margin moves its window right.
TEST_F(PageSettingsLayout, MarginChangeMovesTheHeaderBeingEdited) {
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, nullptr), 1);
  SetText(u"One\nTwo");
  ASSERT_EQ(Send(QDM_ADDHEADERFOOTER, 0, reinterpret_cast<const void*>(intptr_t{0x1})), 2);
  ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 1, reinterpret_cast<const void*>(intptr_t{0x1})), 2);
  auto* header = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x1, nullptr));
  ASSERT_NE(header, nullptr);
  RECT before{};
  GetWindowRect(header, &before);
  RECT margins{1134 + 1440, -1, -1, -1};
  ASSERT_EQ(Send(QDM_SETPAGEMARGINS, kLayOutAtOnce, &margins), 2);
  RECT after{};
  GetWindowRect(header, &after);
  EXPECT_NEAR(after.left - before.left, 96, 1) << "1440 twips at 96 dpi";
  // Where a placement of its own puts it.
  WithInstance([&](qd::CEditorInstance* instance) { qd::PlaceActiveHeaderFooter(window_, instance, nullptr); });
  RECT placed{};
  GetWindowRect(header, &placed);
  EXPECT_EQ(after.left, placed.left);
  EXPECT_EQ(after.top, placed.top);
}

// Loading a text resets the document: its one section has the default page again, whatever
// pages and margins the text before it had. QDM_SETTEXT does as WM_SETTEXT.
TEST_F(PageSettingsLayout, NewTextBringsBackTheDefaultPage) {
  for (UINT load : {UINT{WM_SETTEXT}, UINT{QDM_SETTEXT}}) {
    SCOPED_TRACE(load);
    SetText(u"Before");
    RECT margins{720, 360, 720, 360};
    ASSERT_EQ(Send(QDM_SETPAGEMARGINS, 0, &margins), 2);
    const INT size[2] = {8391, 11906};
    ASSERT_EQ(Send(QDM_SETPAGESIZE, 0, size), 2);
    ASSERT_EQ(Send(load, 0, u"After\nthe load"), 1);
    INT read_size[2] = {0, 0};
    ASSERT_EQ(Send(QDM_GETPAGESIZE, 0, read_size), 1);
    EXPECT_EQ(read_size[0], 11906);
    EXPECT_EQ(read_size[1], 16838);
    RECT read_margins{};
    ASSERT_NE(Send(QDM_GETPAGEMARGINS, 0, &read_margins), 0);
    EXPECT_EQ(read_margins.left, 1134);
    EXPECT_EQ(read_margins.top, 1134);
    EXPECT_EQ(read_margins.right, 1134);
    EXPECT_EQ(read_margins.bottom, 1134);
    EXPECT_EQ(Send(QDM_GETSECTIONCOUNT, 0, nullptr), 1);
  }
}

}  // namespace
