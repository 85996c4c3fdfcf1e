// Header and footer content painted by a real page-view window (WM_PRINTCLIENT into a memory
// bitmap): in the header area of every page in view at the window's zoom and scroll, with
// each page's own number, in grey while the main text is edited, and the main text in grey
// while a header is edited in its own window, which the page view does not paint again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/instance_access.h"
#include "core/module_startup.h"
#include "core/module_state.h"
#include "format/section_geometry.h"
#include "layout/pages.h"
#include "layout/units.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/test_user.h"
#include "qdwin/windows.h"
#include "render/header_footer_windows.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/text_block.h"
#include "render_test_support.h"

namespace {

constexpr int kWidth = 600, kHeight = 400;
constexpr int32_t kMargin = 1440;

using rendertest::LetteredLines;

// The client area as painted, row by row.
using Picture = rendertest::ClientPicture;

int Lightness(COLORREF c) { return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}); }

class PageViewHeaderPaintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    window_ = CreateWindowExW(0, u"QD34", u"", WS_POPUP | WS_VISIBLE, 40, 30, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(SendMessageW(window_, QDM_SETVIEWMODE, 0x0103, 0), 1);
    const std::u16string text = LetteredLines(24);
    SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Top margins wide enough for a one-line header below the header distance.
    RECT margins{1134, kMargin, 1134, kMargin};
    ASSERT_NE(SendMessageW(window_, QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    const INT size[2] = {11906, 2 * kMargin + 1400};
    ASSERT_NE(SendMessageW(window_, QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
    ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
    header_ = HeaderWindow();
    ASSERT_NE(header_, nullptr);
    QdTestPump();
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    QdTestPump();
    qd::ShutdownModule();
  }
  HWND HeaderWindow() {
    qd::LockedInstance instance(window_);
    return qd::GetHeaderFooterWindow(instance.get(), 1, 0x1, nullptr, nullptr);
  }
  void SetHeaderText(const char16_t* text) {
    SendMessageW(header_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    QdTestPump();
  }
  void SetView(int zoom, int32_t scroll_y) {
    SendMessageW(window_, QDM_SETZOOM, static_cast<WPARAM>(zoom), 0);
    ASSERT_EQ(SendMessageW(window_, QDM_GETZOOM, 0, 0), zoom);
    SendMessageW(window_, QDM_SETSCROLLPOS, 0, scroll_y);
    QdTestPump();
  }
  Picture Paint() { return rendertest::PaintClient(window_, kWidth, kHeight); }
  // The header areas (page top to text top) and bodies of the pages, in client pixels.
  struct PageRects {
    int32_t page;
    RECT header, body;
  };
  std::vector<PageRects> Pages() {
    std::vector<PageRects> pages;
    qd::LockedInstance instance(window_);
    const int32_t count = qd::GetPageCount(instance.get());
    const int zoom = instance->zoom;
    auto px = [&](int32_t twips, int32_t scroll) { return qd::TwipsToPixels(twips - scroll, 96, zoom); };
    for (int32_t page = 1; page <= count; ++page) {
      int32_t line = 0;
      qd::CTextBlock* block = qd::FindPageFirstLine(instance.get(), page, &line);
      if (block == nullptr) continue;
      qd::SectionGeometry g{};
      EXPECT_EQ(qd::GetSectionGeometry(instance.get(), block, block->Line(static_cast<uint32_t>(line)).first_char, 0,
                                       qd::kGeometryHorizontal | qd::kGeometryVertical | qd::kGeometryColumnFromLine,
                                       line, 0, &g),
                qd::kOk);
      const int left = px(g.page_left, instance->scroll_x), right = px(g.page_right, instance->scroll_x);
      pages.push_back({page, RECT{left, px(g.page_top, instance->scroll_y), right, px(g.text_top, instance->scroll_y)},
                       RECT{left, px(g.text_top, instance->scroll_y), right, px(g.text_bottom, instance->scroll_y)}});
    }
    return pages;
  }
  static bool InClient(const RECT& r) { return r.top >= 0 && r.bottom <= kHeight && r.bottom > r.top; }
  // The darkest pixel of the rectangle (within the client): 255 for none but white.
  static int Darkest(const Picture& p, const RECT& r) {
    int darkest = 255;
    for (int y = std::max<int>(0, r.top); y < std::min<int>(kHeight, r.bottom); ++y) {
      for (int x = std::max<int>(0, r.left); x < std::min<int>(kWidth, r.right); ++x) {
        darkest = std::min(darkest, Lightness(p.At(x, y)));
      }
    }
    return darkest;
  }
  // The smallest rectangle holding the pixels of r that are not white.
  static RECT InkBox(const Picture& p, const RECT& r) {
    RECT box{kWidth, kHeight, 0, 0};
    for (int y = std::max<int>(0, r.top); y < std::min<int>(kHeight, r.bottom); ++y) {
      for (int x = std::max<int>(0, r.left); x < std::min<int>(kWidth, r.right); ++x) {
        if (p.At(x, y) == 0xFFFFFF) continue;
        box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                   std::max<LONG>(box.bottom, y + 1)};
      }
    }
    return box;
  }
  // Makes the header "p#" where # is a page-number field.
  void AddPageNumberField() {
    SetHeaderText(u"p#");
    rendertest::MakePageNumberField(header_, 2);
  }

  static std::u16string Text(HWND window) {
    WCHAR buffer[64] = {};
    SendMessageW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
    return std::u16string(buffer);
  }

  HWND window_ = nullptr;
  HWND header_ = nullptr;
};

TEST_F(PageViewHeaderPaintingTest, HeaderTextShowsInTheHeaderAreaOfEveryPageInViewAtZoomAndScroll) {
  struct Case {
    int zoom;
    int32_t scroll_y;
    size_t pages_in_view;  // header areas wholly in the client
  };
  int span_at_100 = 0;
  for (const Case& c : {Case{100, 0, 1}, Case{150, 3900, 1}, Case{50, 2000, 2}}) {
    SetView(c.zoom, c.scroll_y);
    SetHeaderText(u"");
    const Picture before = Paint();
    SetHeaderText(u"HEADER TEXT HERE");
    const Picture after = Paint();
    const std::vector<PageRects> pages = Pages();
    std::vector<int> ink(pages.size(), 0);
    int outside = 0, min_x = kWidth, max_x = -1;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (before.At(x, y) == after.At(x, y)) continue;
        const POINT at{x, y};
        bool placed = false;
        for (size_t i = 0; i < pages.size() && !placed; ++i) {
          if (!PtInRect(&pages[i].header, at)) continue;
          placed = true;
          ++ink[i];
          if (i == 0 || !InClient(pages[0].header)) {
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
          }
        }
        outside += placed ? 0 : 1;
      }
    }
    EXPECT_EQ(outside, 0) << "zoom " << c.zoom << ": nothing changes outside the header areas";
    size_t shown = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
      if (!InClient(pages[i].header)) continue;
      ++shown;
      EXPECT_GT(ink[i], 40) << "zoom " << c.zoom << " page " << pages[i].page;
    }
    EXPECT_GE(shown, c.pages_in_view) << "zoom " << c.zoom;
    // The words grow with the zoom.
    const int span = max_x - min_x;
    if (c.zoom == 100) span_at_100 = span;
    ASSERT_GT(span_at_100, 0);
    EXPECT_NEAR(span, span_at_100 * c.zoom / 100, span_at_100 * c.zoom / 100 / 8 + 2) << "zoom " << c.zoom;
  }
}

TEST_F(PageViewHeaderPaintingTest, EachPageShowsItsOwnNumber) {
  SetView(50, 0);
  // Header areas of pages 1 and 2 cut to the same size from their own top-left corners.
  // The ink of the header areas of pages 1 and 2, each from its own top-left ink pixel.
  auto same_areas = [&](const Picture& p) {
    const std::vector<PageRects> pages = Pages();
    EXPECT_GE(pages.size(), 2u);
    if (pages.size() < 2) return false;
    EXPECT_TRUE(InClient(pages[0].header) && InClient(pages[1].header));
    const RECT a = InkBox(p, pages[0].header), b = InkBox(p, pages[1].header);
    if (a.right - a.left != b.right - b.left || a.bottom - a.top != b.bottom - b.top) return false;
    for (int y = 0; y < a.bottom - a.top; ++y) {
      for (int x = 0; x < a.right - a.left; ++x) {
        if (p.At(a.left + x, a.top + y) != p.At(b.left + x, b.top + y)) return false;
      }
    }
    return true;
  };
  SetHeaderText(u"p1");
  const Picture plain = Paint();
  EXPECT_LT(Darkest(plain, Pages()[0].header), 200) << "the header shows";
  EXPECT_TRUE(same_areas(plain)) << "a header without fields looks alike on every page";
  AddPageNumberField();
  const Picture numbered = Paint();
  EXPECT_FALSE(same_areas(numbered)) << "page 2 shows 2, not 1";
  // Page 1's area shows exactly the plain "p1".
  const RECT first = Pages()[0].header;
  int differing = 0;
  for (int y = first.top; y < first.bottom; ++y) {
    for (int x = first.left; x < first.right; ++x) differing += plain.At(x, y) != numbered.At(x, y) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(PageViewHeaderPaintingTest, GreyFollowsWhatIsBeingEdited) {
  SetView(50, 0);
  SetHeaderText(u"HEADER TEXT HERE");
  const int grey = Lightness(GetSysColor(COLOR_GRAYTEXT));
  ASSERT_GT(grey, 0x40) << "the grey-text colour tells from black";
  // Small text is smoothed: its darkest pixel comes near its colour, never below it.
  auto is_grey = [&](int darkest) { return darkest >= grey - 8 && darkest < 0xF0; };
  auto is_black = [&](int darkest) { return darkest < grey - 30; };

  Picture p = Paint();
  std::vector<PageRects> pages = Pages();
  ASSERT_GE(pages.size(), 2u);
  EXPECT_TRUE(is_grey(Darkest(p, pages[0].header))) << Darkest(p, pages[0].header);
  EXPECT_TRUE(is_grey(Darkest(p, pages[1].header))) << Darkest(p, pages[1].header);
  EXPECT_TRUE(is_black(Darkest(p, pages[0].body))) << Darkest(p, pages[0].body);

  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2);
  QdTestPump();
  ASSERT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPAGE, 0, 0), 1);
  p = Paint();
  pages = Pages();
  EXPECT_TRUE(is_grey(Darkest(p, pages[0].body))) << "the main text greys: " << Darkest(p, pages[0].body);
  EXPECT_EQ(Darkest(p, pages[0].header), 255) << "page 1's header shows in its own window, not painted again";
  EXPECT_TRUE(is_black(Darkest(p, pages[1].header))) << "the other pages' headers leave the grey: "
                                                     << Darkest(p, pages[1].header);

  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, 0), 1);
  QdTestPump();
  p = Paint();
  pages = Pages();
  EXPECT_TRUE(is_grey(Darkest(p, pages[0].header))) << Darkest(p, pages[0].header);
  EXPECT_TRUE(is_black(Darkest(p, pages[0].body))) << Darkest(p, pages[0].body);
}

// The header being edited still shows each other page's own number there, and keeps the
// number of its own page afterwards.
TEST_F(PageViewHeaderPaintingTest, TheEditedHeaderShowsEachOtherPagesNumber) {
  SetView(30, 0);
  AddPageNumberField();
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2);
  QdTestPump();
  ASSERT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPAGE, 0, 0), 1);
  const std::u16string own = Text(header_);
  const Picture p = Paint();
  const std::vector<PageRects> pages = Pages();
  ASSERT_GE(pages.size(), 3u);
  ASSERT_TRUE(InClient(pages[1].header) && InClient(pages[2].header));
  const RECT a = InkBox(p, pages[1].header), b = InkBox(p, pages[2].header);
  ASSERT_LT(a.left, a.right);
  ASSERT_LT(b.left, b.right);
  bool differ = a.right - a.left != b.right - b.left || a.bottom - a.top != b.bottom - b.top;
  for (int y = 0; !differ && y < a.bottom - a.top; ++y) {
    for (int x = 0; !differ && x < a.right - a.left; ++x) {
      differ = p.At(a.left + x, a.top + y) != p.At(b.left + x, b.top + y);
    }
  }
  EXPECT_TRUE(differ) << "pages 2 and 3 show 2 and 3, not the edited page's 1";
  EXPECT_EQ(Text(header_), own) << "the edited window keeps its own page's number";
  QdTestPump();  // and the painting settles
  EXPECT_EQ(Text(header_), own);
}

// Printed pages and exports show their own numbers in the header that is being edited.
TEST_F(PageViewHeaderPaintingTest, PrintedAndExportedPagesShowTheirNumbersWhileTheHeaderIsEdited) {
  AddPageNumberField();
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2);
  QdTestPump();
  const std::u16string own = Text(header_);
  ASSERT_EQ(own, u"p1");
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  QDPAGERENDERREQUEST request{};
  request.size = sizeof(request);
  request.page = 2;
  request.zoom = 100;
  ASSERT_EQ(SendMessageW(window_, QDM_PRINTPAGE, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&request)), 1);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  std::vector<BYTE> bits(size);
  GetEnhMetaFileBits(metafile, size, bits.data());
  DeleteEnhMetaFile(metafile);
  std::u16string printed;
  for (size_t at = 0; at + 8 <= bits.size();) {
    DWORD type = 0, record_size = 0;
    std::memcpy(&type, bits.data() + at, 4);
    std::memcpy(&record_size, bits.data() + at + 4, 4);
    if (record_size < 8 || at + record_size > bits.size()) break;
    if (type == EMR_EXTTEXTOUTW && record_size >= 76) {
      DWORD count = 0, offset = 0;
      std::memcpy(&count, bits.data() + at + 44, 4);
      std::memcpy(&offset, bits.data() + at + 48, 4);
      std::u16string text(count, u' ');
      if (offset + 2 * count <= record_size) std::memcpy(text.data(), bits.data() + at + offset, 2 * count);
      printed += text;
    }
    at += record_size;
  }
  EXPECT_NE(printed.find(u'2'), std::u16string::npos) << "page 2's number";
  EXPECT_EQ(printed.find(u'1'), std::u16string::npos) << "not the edited page's";
  EXPECT_EQ(Text(header_), own) << "the edited window keeps its own page's number";
}

// In hosted display the host sees only what the editor paints: the header being edited is
// painted on its own page too.
TEST_F(PageViewHeaderPaintingTest, HostedDisplayPaintsTheEditedHeaderOnItsPage) {
  SetView(50, 0);
  SetHeaderText(u"HEADER TEXT HERE");
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2);
  QdTestPump();
  EXPECT_EQ(Darkest(Paint(), Pages()[0].header), 255) << "a plain window shows the edited header itself";
  {
    qd::LockedInstance instance(window_);
    instance->behaviour_options |= 0x200000;
  }
  EXPECT_LT(Darkest(Paint(), Pages()[0].header), 200);
}

}  // namespace
