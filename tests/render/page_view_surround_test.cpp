// What a real page-view window paints around its pages (WM_PRINTCLIENT into a memory bitmap):
// the soft shadow where the top shadow meets the right one and the left meets the bottom, and
// the page frame's pieces in the header and footer areas; and the theme object's refresh and
// colours through entry points a test hands it.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "render/visual_theme.h"
#include "store/text_block.h"
#include "render_test_support.h"

namespace {

constexpr int kWidth = 600, kHeight = 400;
constexpr int kZoom = 50;
constexpr COLORREF kFrameColour = 0x0000FF;

using Picture = rendertest::ClientPicture;

// A page in client pixels: its box, the bottom of its header area and the top of its footer area.
struct PageBox {
  int left, top, right, bottom, header_bottom, footer_top;
};

class PageViewSurroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    window_ = CreateWindowExW(0, u"QD34", u"", WS_POPUP | WS_VISIBLE, 40, 30, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(SendMessageW(window_, QDM_SETVIEWMODE, 0x0103, 0), 1);
    std::u16string text;
    for (int i = 0; i < 30; ++i) text += u"line\r\n";
    SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const INT size[2] = {11906, 2 * 1440 + 1400};
    ASSERT_NE(SendMessageW(window_, QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
    SendMessageW(window_, QDM_SETZOOM, kZoom, 0);
    QdTestPump();
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    QdTestPump();
    qd::ShutdownModule();
  }
  Picture Paint() { return rendertest::PaintClient(window_, kWidth, kHeight); }
  PageBox Page(int32_t page) {
    qd::LockedInstance instance(window_);
    int32_t line = 0;
    qd::CTextBlock* block = qd::FindPageFirstLine(instance.get(), page, &line);
    EXPECT_NE(block, nullptr);
    if (block == nullptr) return PageBox{};
    qd::SectionGeometry g{};
    EXPECT_EQ(qd::GetSectionGeometry(instance.get(), block, block->Line(static_cast<uint32_t>(line)).first_char, 0,
                                     qd::kGeometryHorizontal | qd::kGeometryVertical | qd::kGeometryColumnFromLine,
                                     line, 0, &g),
              qd::kOk);
    auto x = [&](int32_t t) { return qd::TwipsToPixels(t - instance->scroll_x, 96, instance->zoom); };
    auto y = [&](int32_t t) { return qd::TwipsToPixels(t - instance->scroll_y, 96, instance->zoom); };
    return PageBox{x(g.page_left), y(g.page_top),  x(g.page_right),
                   y(g.page_bottom), y(g.text_top), y(g.text_bottom_less_footnotes)};
  }
  COLORREF Desk() {
    qd::LockedInstance instance(window_);
    return instance->visual_theme ? instance->visual_theme->desk_colour : 0xD9D9D9;
  }

  HWND window_ = nullptr;
};

TEST_F(PageViewSurroundTest, ThemeShadowsMeetThroughTheCornerTransitions) {
  ASSERT_NE(SendMessageW(window_, QDM_SETSTYLEOPTIONS, 0x200000, 0), 0);
  QdTestPump();
  const Picture p = Paint();
  const PageBox page = Page(2);
  ASSERT_GT(page.top, 10);
  ASSERT_LT(page.bottom, kHeight - 10) << "page 2 is whole in view";
  const COLORREF desk = Desk();
  ASSERT_EQ(p.At(page.right + 6, page.top + 20), desk) << "the desk right of the page";
  ASSERT_NE(p.At(page.right + 1, page.top + 20), desk) << "the right shadow";
  // At zoom 50 the top and left shadows are 3 pixels, the bottom and right ones 4.
  struct Case {
    int x, y;
    const char* where;
  } cases[] = {
      {page.right + 1, page.top, "top right, beside the page's first row"},
      {page.right + 1, page.top + 1, "top right, above where the right shadow starts"},
      {page.left, page.bottom + 1, "bottom left, below the page's first column"},
      {page.left + 1, page.bottom + 1, "bottom left, before the bottom shadow starts"},
  };
  for (const Case& c : cases) EXPECT_NE(p.At(c.x, c.y), desk) << c.where;
}

TEST_F(PageViewSurroundTest, PageFrameShowsInTheHeaderAndFooterAreas) {
  struct Case {
    DWORD flags;
    bool on_first_page, on_later_pages;
  } cases[] = {{0x0, true, true}, {0x10, false, true}, {0x8, true, false}};
  for (const Case& c : cases) {
    QDPAGEBORDERS borders{};
    borders.size = 44;
    for (int k = 0; k < 4; ++k) {
      borders.widths[k] = 60;
      borders.distances[k] = 480;
      borders.colors[k] = kFrameColour;
    }
    borders.flags = c.flags | ((~c.flags & 0x19u) << 16);
    ASSERT_NE(SendMessageW(window_, QDM_SETPAGEBORDERS, 0, reinterpret_cast<LPARAM>(&borders)), 0);
    QdTestPump();
    const Picture p = Paint();
    for (int32_t number : {1, 2}) {
      const PageBox page = Page(number);
      if (page.top < 0 || page.bottom > kHeight) continue;
      const bool shown = number == 1 ? c.on_first_page : c.on_later_pages;
      const RECT header{page.left, page.top, page.right, page.header_bottom};
      const RECT footer{page.left, page.footer_top, page.right, page.bottom};
      // The top line is the page's width less the distances, 2 pixels deep (60 twips at zoom 50).
      const int line_width = page.right - page.left - 2 * qd::TwipsToPixels(480, 96, kZoom);
      if (shown) {
        EXPECT_GE(p.Count(header, kFrameColour), line_width) << "flags " << c.flags << " page " << number;
        EXPECT_GE(p.Count(footer, kFrameColour), line_width) << "flags " << c.flags << " page " << number;
      } else {
        EXPECT_EQ(p.Count(header, kFrameColour), 0) << "flags " << c.flags << " page " << number;
        EXPECT_EQ(p.Count(footer, kFrameColour), 0) << "flags " << c.flags << " page " << number;
      }
    }
  }
}

// Entry points standing in for the visual-styles library.
struct FakeStyles {
  static inline const char16_t* file = u"";
  static inline const char16_t* colour = u"";
  static inline HRESULT name_result = S_OK;
  static inline BOOL active = TRUE;
  static inline int closed = 0;
  static HRESULT Close(HTHEME) { return ++closed, S_OK; }
  static HRESULT Name(WCHAR* f, int f_size, WCHAR* c, int c_size, WCHAR* size_name, int size_capacity) {
    EXPECT_EQ(f_size, 260);
    EXPECT_EQ(c_size, 260);
    EXPECT_EQ(size_name, nullptr);
    EXPECT_EQ(size_capacity, 0);
    std::char_traits<char16_t>::copy(f, file, std::char_traits<char16_t>::length(file) + 1);
    std::char_traits<char16_t>::copy(c, colour, std::char_traits<char16_t>::length(colour) + 1);
    return name_result;
  }
  static COLORREF SysColour(HTHEME, int index) { return index == 5 ? 0xFFFFFF : index == 15 ? 0x000000 : 0x123456; }
  static BOOL Active() { return active; }
  static HTHEME Open(HWND, const WCHAR* class_name) {
    EXPECT_EQ(std::u16string(class_name), u"TOOLBAR");
    return reinterpret_cast<HTHEME>(0x5150);
  }
};

TEST(VisualThemeRefreshTest, SchemeAndColoursFollowTheLibrary) {
  qd::CVisualTheme theme;
  // A module value only for the refresh to go on; it is cleared before the object goes.
  theme.module = reinterpret_cast<HMODULE>(0x1000);
  theme.close_theme_data = &FakeStyles::Close;
  theme.get_current_theme_name = &FakeStyles::Name;
  theme.get_theme_sys_color = &FakeStyles::SysColour;
  theme.is_theme_active = &FakeStyles::Active;
  theme.open_theme_data = &FakeStyles::Open;

  struct Case {
    const char16_t* file;
    const char16_t* colour;
    HRESULT name_result;
    BOOL active;
    int refresh, scheme;
    COLORREF desk, shade;
  } cases[] = {
      // Recognised: the scheme's own colours; S_FALSE is a success.
      {u"C:\\Themes\\Luna\\LUNA.MSSTYLES", u"MeTaLLiC", S_OK, TRUE, 1, 3, 0xC7AAA7, 0xB09193},
      {u"royale.msstyles", u"Royale", S_FALSE, TRUE, 1, 4, 0xF6F4F5, 0xEDE9EB},
      // Not recognised: derived from the theme's window (white) and button face (black) colours.
      {u"royale.msstyles", u"homestead", S_OK, TRUE, 1, 0, 0x252525, 0x212121},
      {u"luna.msstyles", u"normalcolor", E_FAIL, TRUE, 1, 0, 0x252525, 0x212121},
      // Inactive: closed, so 1 once (it was open), then 0.
      {u"luna.msstyles", u"normalcolor", S_OK, FALSE, 1, 0, 0, 0},
      {u"luna.msstyles", u"normalcolor", S_OK, FALSE, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    FakeStyles::file = c.file;
    FakeStyles::colour = c.colour;
    FakeStyles::name_result = c.name_result;
    FakeStyles::active = c.active;
    EXPECT_EQ(theme.RefreshVisualTheme(), c.refresh) << static_cast<int>(c.name_result);
    EXPECT_EQ(theme.scheme, c.scheme);
    EXPECT_EQ(theme.theme != nullptr, c.active != FALSE);
    if (!c.active) continue;
    theme.UpdatePageViewColors();
    EXPECT_EQ(theme.desk_colour, c.desk) << theme.scheme;
    EXPECT_EQ(theme.shade_colour, c.shade) << theme.scheme;
  }
  EXPECT_EQ(FakeStyles::closed, 4) << "every refresh closes the theme data open before it";
  theme.module = nullptr;
}

// A new system theme redraws a page-view window that shows theme colours, and only that one.
TEST_F(PageViewSurroundTest, ThemeChangeRedrawsThePageView) {
  auto pending = [&] {
    RECT r{};
    return GetUpdateRect(window_, &r, FALSE) != 0;
  };
  QdTestPump();
  SendMessageW(window_, WM_THEMECHANGED, 0, 0);
  EXPECT_FALSE(pending()) << "no theme colours: nothing to draw anew";
  ASSERT_NE(SendMessageW(window_, QDM_SETSTYLEOPTIONS, 0x200000, 0), 0);
  QdTestPump();
  ASSERT_FALSE(pending());
  SendMessageW(window_, WM_THEMECHANGED, 0, 0);
  EXPECT_TRUE(pending());
  QdTestPump();
  ASSERT_EQ(SendMessageW(window_, QDM_SETVIEWMODE, 0x0800, 0), 1);
  QdTestPump();
  SendMessageW(window_, WM_THEMECHANGED, 0, 0);
  EXPECT_FALSE(pending()) << "outside page view";
}

}  // namespace
