// Header and footer windows painted into the pages of the page view: each window is sized to
// the area it is shown in and its height read again from its layout, without laying it out
// again when nothing changed; the window being edited keeps its size, caret, selection,
// scroll position and page numbers; objects placed in a header's text are painted as the view
// paints objects, on every page that shows that header; the edited header's positioned
// objects show on its other pages and its selected object stays selected.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/instance_access.h"
#include "core/module_startup.h"
#include "core/module_state.h"
#include "format/section_geometry.h"
#include "layout/document_extent.h"
#include "layout/pages.h"
#include "layout/units.h"
#include "objects/object_paint_records.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/test_user.h"
#include "qdwin/windows.h"
#include "render/header_footer_registry.h"
#include "render/header_footer_windows.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/section_entries.h"
#include "store/text_block.h"
#include "render_test_support.h"

namespace {

constexpr int kWidth = 600, kHeight = 480;
constexpr int32_t kMargin = 1440;
constexpr uint32_t kPlain = 0x1, kFirst = 0x2, kEven = 0x80;

// Messages that size or move a window, per window.
std::map<HWND, int>& Resizes() {
  static std::map<HWND, int> counts;
  return counts;
}
std::map<HWND, WNDPROC>& OldProcs() {
  static std::map<HWND, WNDPROC> procs;
  return procs;
}
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE || message == WM_WINDOWPOSCHANGING) ++Resizes()[window];
  return CallWindowProcW(OldProcs()[window], window, message, wparam, lparam);
}


// What the host was asked to draw.
std::vector<qd::ObjectDrawRecord>& Draws() {
  static std::vector<qd::ObjectDrawRecord> draws;
  return draws;
}
LRESULT DrawingHost(UINT message, WPARAM, LPARAM lparam) {
  if (message == QDN_DRAWOBJECT) Draws().push_back(*reinterpret_cast<const qd::ObjectDrawRecord*>(lparam));
  return 0;
}

// A w x h PNG of one colour (red unless told); its path.
std::u16string SolidPng(const char* name, int w, int h, double r = 1, double g = 0, double b = 0) {
  const std::string path =
      (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name)).string();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
  return std::u16string(path.begin(), path.end());
}

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kDimmedRed = RGB(255, 128, 128);  // under the grey of a header not being edited
constexpr COLORREF kBlue = RGB(0, 0, 255);

class HeaderFooterPageView : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    Resizes().clear();
    Draws().clear();
    window_ = CreateWindowExW(0, u"QD34", u"", WS_POPUP | WS_VISIBLE, 40, 30, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(SendMessageW(window_, QDM_SETVIEWMODE, 0x0103, 0), 1);
    const std::u16string text = rendertest::LetteredLines(24);
    SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    RECT margins{1134, kMargin, 1134, kMargin};
    ASSERT_NE(SendMessageW(window_, QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    const INT size[2] = {11906, 2 * kMargin + 1400};
    ASSERT_NE(SendMessageW(window_, QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
    for (const uint32_t kind : {kPlain, kFirst, kEven}) {
      ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, kind), 2);
      HWND header = Header(kind);
      ASSERT_NE(header, nullptr);
      OldProcs()[header] =
          reinterpret_cast<WNDPROC>(SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    }
    SetNumberedText(Header(kPlain), u"plain #");
    SetNumberedText(Header(kFirst), u"first #");
    SetNumberedText(Header(kEven), u"even #");
    SetView(20, 0);
    ASSERT_GE(PageCount(), 5);
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    QdTestPump();
    qd::ShutdownModule();
    OldProcs().clear();
  }
  HWND Header(uint32_t kind) {
    return reinterpret_cast<HWND>(SendMessageW(window_, QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | kind, 0));
  }
  // The text with its last character a page-number field.
  void SetNumberedText(HWND header, const char16_t* text) {
    SendMessageW(header, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    QdTestPump();
    rendertest::MakePageNumberField(header, static_cast<uint16_t>(std::u16string(text).size()));  // 1-based
  }
  void SetView(int zoom, int32_t scroll_y) {
    SendMessageW(window_, QDM_SETZOOM, static_cast<WPARAM>(zoom), 0);
    SendMessageW(window_, QDM_SETSCROLLPOS, 0, scroll_y);
    QdTestPump();
  }
  int32_t PageCount() {
    qd::LockedInstance instance(window_);
    return qd::GetPageCount(instance.get());
  }
  rendertest::ClientPicture Paint() { return rendertest::PaintClient(window_, kWidth, kHeight); }
  static std::u16string Text(HWND window) {
    WCHAR buffer[64] = {};
    SendMessageW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
    return std::u16string(buffer);
  }
  static SIZE WindowSize(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  qd::SectionGeometry Geometry(int32_t page) {
    qd::LockedInstance instance(window_);
    int32_t line = 0;
    qd::CTextBlock* block = qd::FindPageFirstLine(instance.get(), page, &line);
    qd::SectionGeometry g{};
    if (block == nullptr) return g;
    EXPECT_EQ(qd::GetSectionGeometry(instance.get(), block, block->Line(static_cast<uint32_t>(line)).first_char, 0,
                                     qd::kGeometryHorizontal | qd::kGeometryVertical | qd::kGeometryColumnFromLine,
                                     line, 0, &g),
              qd::kOk);
    return g;
  }
  // The header extent and text height each page's text area takes.
  std::vector<std::pair<int32_t, int32_t>> TextAreas() {
    std::vector<std::pair<int32_t, int32_t>> areas;
    const int32_t count = PageCount();
    qd::LockedInstance instance(window_);
    for (int32_t page = 1; page <= count; ++page) {
      int32_t line = 0;
      qd::CTextBlock* block = qd::FindPageFirstLine(instance.get(), page, &line);
      if (block == nullptr) continue;
      const qd::LineEntry& first = block->Line(static_cast<uint32_t>(line));
      int32_t header = 0, footer = 0, height = 0;
      EXPECT_EQ(qd::CalcSectionTextArea(instance.get(), block, first.first_char, first.page_in_section, page, &header,
                                        &footer, &height),
                qd::kOk);
      areas.emplace_back(header, height);
    }
    return areas;
  }
  // The measured height the pages read for a header (its document + 30 twips).
  int32_t AreaHeight(uint32_t kind) {
    RECT area{};
    qd::LockedInstance instance(window_);
    EXPECT_EQ(qd::GetSectionHeaderFooterRect(instance.get(), qd::GetHeaderFooterKindIndex(kind), 1, &area), qd::kOk);
    return area.bottom - area.top;
  }
  static int32_t Extent(HWND header) {
    qd::LockedInstance instance(header);
    return qd::GetDocumentExtent(instance.get(), '&');
  }
  // A header window's size over its area at the window's zoom: the text width, its document.
  SIZE ExpectedSize(HWND header, const qd::SectionGeometry& g) {
    int zoom = 100;
    {
      qd::LockedInstance instance(window_);
      zoom = instance->zoom;
    }
    int border_x = 0, border_y = 0;
    {
      qd::LockedInstance instance(header);
      if ((instance->style_options & qd::kStyleHeaderFooterFrame) != 0) {
        border_x = 2 * GetSystemMetrics(SM_CXBORDER);
        border_y = 2 * GetSystemMetrics(SM_CYBORDER);
      }
    }
    const int32_t left = g.text_left - g.page_left, right = g.text_right - g.page_left;
    return SIZE{qd::TwipsToPixels(right, 96, zoom) - qd::TwipsToPixels(left, 96, zoom) + border_x,
                qd::TwipsToPixels(Extent(header), 96, zoom) + 1 + border_y};
  }
  // The header area's top-left corner of a page, in client pixels.
  POINT HeaderCorner(int32_t page) {
    const qd::SectionGeometry g = Geometry(page);
    qd::LockedInstance instance(window_);
    return POINT{qd::TwipsToPixels(g.text_left - instance->scroll_x, 96, instance->zoom),
                 qd::TwipsToPixels(g.header_top - instance->scroll_y, 96, instance->zoom)};
  }

  // A positioned image of the header at (x, y) twips of its text, behind or in front of it.
  static uint16_t InsertPositionedImage(HWND header, const std::u16string& png, int32_t x, int32_t y, bool behind) {
    ObjectInsertRequest r{};
    r.version = 3405;
    r.insertion_mode = 1;
    r.text_position = 0;
    r.x = x;
    r.y = y;
    r.width = kObjectWidth;
    r.height = kObjectHeight;
    r.horizontal_scale = r.vertical_scale = 100;
    r.z_order = behind ? static_cast<INT>(0x80000000u) : 0;
    r.data = const_cast<char16_t*>(png.c_str());
    const auto id =
        static_cast<uint16_t>(SendMessageW(header, QDM_INSERTOBJECTEX, QDOBJ_IMAGE, reinterpret_cast<LPARAM>(&r)));
    QdTestPump();
    return id;
  }
  // The colour at a header object's place on a page: across, its middle; down, a quarter of
  // its few pixels in, clear of the rounding of the area's corner.
  COLORREF ColourOfObject(const rendertest::ClientPicture& p, HWND header, uint16_t id, int32_t page) {
    RECT rects[3] = {};
    EXPECT_EQ(SendMessageW(header, QDM_GETOBJECTRECTS, id, reinterpret_cast<LPARAM>(rects)), 1);
    const POINT corner = HeaderCorner(page);
    qd::LockedInstance instance(window_);
    const int x = corner.x + qd::TwipsToPixels((rects[2].left + rects[2].right) / 2, 96, instance->zoom);
    const int y = corner.y + qd::TwipsToPixels(rects[2].top + (rects[2].bottom - rects[2].top) / 4, 96, instance->zoom);
    return y >= 0 && y < kHeight && x >= 0 && x < kWidth ? p.At(x, y) : COLORREF{0xFFFFFFFF};
  }
  static constexpr int32_t kObjectWidth = 1500, kObjectHeight = 240;

  HWND window_ = nullptr;
};

TEST_F(HeaderFooterPageView, EachHeaderWindowIsSizedToItsAreaAtTheZoomShown) {
  for (const int zoom : {20, 100, 50}) {
    SetView(zoom, 0);
    (void)Paint();
    const struct {
      uint32_t kind;
      int32_t page;
    } shown[] = {{kFirst, 1}, {kEven, 2}, {kPlain, 3}};
    for (const auto& c : shown) {
      HWND header = Header(c.kind);
      const SIZE expected = ExpectedSize(header, Geometry(c.page));
      const SIZE size = WindowSize(header);
      if (zoom != 20 && c.page != 1) continue;  // only page 1 is in view
      EXPECT_EQ(size.cx, expected.cx) << "zoom " << zoom << " kind " << c.kind;
      EXPECT_EQ(size.cy, expected.cy) << "zoom " << zoom << " kind " << c.kind;
      EXPECT_EQ(AreaHeight(c.kind), Extent(header) + 30) << "zoom " << zoom << " kind " << c.kind;
    }
  }
}

// A paint when nothing changed sizes no window again, and the heights the pages read after
// it come from the windows' layouts without measuring (no window is sized for it); the pages'
// text areas stay as they were.
TEST_F(HeaderFooterPageView, RepaintingChangesNoWindowAndNoTextArea) {
  (void)Paint();
  const std::vector<std::pair<int32_t, int32_t>> areas = TextAreas();
  ASSERT_GE(areas.size(), 5u);
  const std::vector<int32_t> heights{AreaHeight(kPlain), AreaHeight(kFirst), AreaHeight(kEven)};
  Resizes().clear();
  const rendertest::ClientPicture first = Paint();
  const rendertest::ClientPicture second = Paint();
  EXPECT_EQ(TextAreas(), areas);
  EXPECT_EQ((std::vector<int32_t>{AreaHeight(kPlain), AreaHeight(kFirst), AreaHeight(kEven)}), heights);
  int resizes = 0;
  for (const auto& [window, count] : Resizes()) resizes += count;
  EXPECT_EQ(resizes, 0);
  EXPECT_EQ(first.pixels, second.pixels);
  // The heights follow what the pages show: each page's text starts below its header.
  for (size_t i = 0; i < areas.size(); ++i) {
    const qd::SectionGeometry g = Geometry(static_cast<int32_t>(i + 1));
    EXPECT_GE(g.text_top, g.page_top + kMargin) << "page " << i + 1;
  }
}

// The plain header edited on page 3, painted on page 5 with 5: afterwards it shows 3 again,
// keeps its place, size, selection and scroll position; in hosted display (where the editor
// paints it on its own page too) as well.
TEST_F(HeaderFooterPageView, TheEditedHeaderKeepsItsStateThroughAPaint) {
  HWND header = Header(kPlain);
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, kPlain), 2);
  QdTestPump();
  ASSERT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPAGE, 0, 0), 3);
  ASSERT_EQ(Text(header), u"plain 3");
  INT selection[2] = {2, 5};
  SendMessageW(header, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(selection));
  for (const bool hosted : {false, true}) {
    {
      qd::LockedInstance instance(window_);
      if (hosted) instance->behaviour_options |= 0x200000;
    }
    RECT before{};
    GetWindowRect(header, &before);
    Resizes().clear();
    (void)Paint();
    RECT after{};
    GetWindowRect(header, &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "hosted " << hosted;
    EXPECT_EQ(Resizes()[header], 0) << "hosted " << hosted;
    EXPECT_EQ(Text(header), u"plain 3") << "hosted " << hosted;
    INT now[2] = {};
    SendMessageW(header, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(now));
    EXPECT_EQ(now[0], 2) << "hosted " << hosted;
    EXPECT_EQ(now[1], 5) << "hosted " << hosted;
    EXPECT_EQ(SendMessageW(header, QDM_GETSCROLLPOS, 0, 0), 0) << "hosted " << hosted;
    EXPECT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPAGE, 0, 0), 3);
  }
}

// After a zoom change the edited header covers its area at the new zoom, as activation
// places it there, and keeps its selection and numbers; a second paint leaves it as it is.
TEST_F(HeaderFooterPageView, TheEditedHeaderFollowsAZoomChange) {
  HWND header = Header(kPlain);
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, kPlain), 2);
  QdTestPump();
  INT selection[2] = {2, 5};
  SendMessageW(header, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(selection));
  SetView(60, Geometry(3).page_top - 300);
  (void)Paint();
  const qd::SectionGeometry g = Geometry(3);
  int zoom = 100, sx = 0, sy = 0, border_x = 0, border_y = 0;
  {
    qd::LockedInstance instance(window_);
    zoom = instance->zoom;
    sx = instance->scroll_x;
    sy = instance->scroll_y;
  }
  {
    qd::LockedInstance instance(header);
    if ((instance->style_options & qd::kStyleHeaderFooterFrame) != 0) {
      border_x = 2 * GetSystemMetrics(SM_CXBORDER);
      border_y = 2 * GetSystemMetrics(SM_CYBORDER);
    }
  }
  auto px = [&](int32_t twips) { return qd::TwipsToPixels(twips, 96, zoom); };
  const SIZE size = WindowSize(header);
  EXPECT_EQ(size.cx, px(g.text_right - sx) - px(g.text_left - sx) + border_x);
  EXPECT_EQ(size.cy, px(g.header_top + Extent(header) - sy) - px(g.header_top - sy) + 1 + border_y);
  INT now[2] = {};
  SendMessageW(header, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(now));
  EXPECT_EQ(now[0], 2);
  EXPECT_EQ(now[1], 5);
  EXPECT_EQ(Text(header), u"plain 3");
  Resizes().clear();
  (void)Paint();
  EXPECT_EQ(Resizes()[header], 0);
}

// Typing new lines into the edited header: the painted page view grows its window over the
// larger area, the caret stays after what was typed and the text does not scroll away.
TEST_F(HeaderFooterPageView, TheEditedHeaderGrowsWithItsText) {
  HWND header = Header(kPlain);
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, kPlain), 2);
  QdTestPump();
  const SIZE before = WindowSize(header);
  INT end[2] = {7, 7};
  SendMessageW(header, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(end));
  for (const char16_t c : std::u16string(u"\rmore\rlines")) SendMessageW(header, WM_CHAR, c, 0);
  QdTestPump();
  (void)Paint();
  const SIZE after = WindowSize(header);
  EXPECT_EQ(after.cx, before.cx);
  int zoom = 100;
  {
    qd::LockedInstance instance(window_);
    zoom = instance->zoom;
  }
  EXPECT_GT(after.cy, before.cy);
  EXPECT_GE(after.cy, qd::TwipsToPixels(Extent(header), 96, zoom)) << "every line shows";
  INT now[2] = {};
  SendMessageW(header, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(now));
  EXPECT_EQ(now[0], 18);
  EXPECT_EQ(now[1], 18);
  EXPECT_EQ(SendMessageW(header, QDM_GETSCROLLPOS, 0, 0), 0);
  EXPECT_EQ(Text(header), u"plain 3\r\nmore\r\nlines");
  // Its size is settled: the next paint leaves it.
  Resizes().clear();
  (void)Paint();
  EXPECT_EQ(Resizes()[header], 0);
  EXPECT_EQ(WindowSize(header).cy, after.cy);
}

// An image in the plain header's text shows at its place on every page with that header (3
// and 5), dimmed as the header's text is grey while the main text is edited; pages with the
// other headers do not show it. With the header edited on page 3, page 5 shows it undimmed.
TEST_F(HeaderFooterPageView, AnImageInAHeadersTextShowsOnEachPageOfThatHeader) {
  HWND header = Header(kPlain);
  const std::u16string png = SolidPng("header_text_image.png", 40, 20);
  ObjectInsertRequest r{};
  r.version = 3405;
  r.insertion_mode = 0;  // as a character
  r.text_position = 0;
  r.width = 900;
  r.height = 450;
  r.horizontal_scale = r.vertical_scale = 100;
  r.data = const_cast<char16_t*>(png.c_str());
  const auto id = static_cast<uint16_t>(SendMessageW(header, QDM_INSERTOBJECTEX, QDOBJ_IMAGE, reinterpret_cast<LPARAM>(&r)));
  ASSERT_NE(id, 0);
  QdTestPump();
  RECT place{};
  {
    RECT rects[3] = {};
    ASSERT_EQ(SendMessageW(header, QDM_GETOBJECTRECTS, id, reinterpret_cast<LPARAM>(rects)), 1);
    place = rects[2];
  }
  auto colour_at = [&](const rendertest::ClientPicture& p, int32_t page) {
    qd::LockedInstance instance(window_);
    const POINT corner = HeaderCorner(page);
    const int x = corner.x + qd::TwipsToPixels((place.left + place.right) / 2, 96, instance->zoom);
    const int y = corner.y + qd::TwipsToPixels((place.top + place.bottom) / 2, 96, instance->zoom);
    return y >= 0 && y < kHeight ? p.At(x, y) : COLORREF{0xFFFFFFFF};
  };
  rendertest::ClientPicture p = Paint();
  const struct {
    int32_t page;
    COLORREF colour;
  } cases[] = {{1, 0xFFFFFF}, {2, 0xFFFFFF}, {3, kDimmedRed}, {4, 0xFFFFFF}, {5, kDimmedRed}};
  for (const auto& c : cases) {
    const COLORREF at = colour_at(p, c.page);
    if (c.colour == 0xFFFFFF) {
      EXPECT_NE(at, kDimmedRed) << "page " << c.page;
      EXPECT_NE(at, kRed) << "page " << c.page;
    } else {
      EXPECT_EQ(at, c.colour) << "page " << c.page;
    }
  }
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, kPlain), 2);
  QdTestPump();
  p = Paint();
  EXPECT_EQ(colour_at(p, 5), kRed) << "the edited header is not grey";
}

// A chart in a header's text is drawn by the host as in a view (flag 0, at its own origin),
// once on each page in view that shows the header, and not as on paper.
TEST_F(HeaderFooterPageView, AChartInAHeadersTextIsDrawnAsInAView) {
  HWND header = Header(kEven);
  SendMessageW(header, QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&DrawingHost));
  ObjectInsertRequest r{};
  r.version = 3405;
  r.insertion_mode = 0;
  r.text_position = 0;
  r.width = 1200;
  r.height = 300;
  r.horizontal_scale = r.vertical_scale = 100;
  const auto id = static_cast<uint16_t>(SendMessageW(header, QDM_INSERTOBJECTEX, QDOBJ_CHART, reinterpret_cast<LPARAM>(&r)));
  ASSERT_NE(id, 0);
  QdTestPump();
  Draws().clear();
  (void)Paint();
  ASSERT_EQ(Draws().size(), 2u) << "pages 2 and 4";
  for (const qd::ObjectDrawRecord& d : Draws()) {
    EXPECT_EQ(d.id, id);
    EXPECT_EQ(d.on_page, 0);
    EXPECT_EQ(d.kind, 7);
    RECT rect{};
    std::memcpy(&rect, reinterpret_cast<const char*>(&d) + offsetof(qd::ObjectDrawRecord, rect), sizeof rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, qd::TwipsToPixels(1200, 96, 20));
    EXPECT_EQ(rect.bottom, qd::TwipsToPixels(300, 96, 20));
  }
}

// The header being edited keeps its selected object and its text selection when the page
// view paints it on other pages with their numbers.
TEST_F(HeaderFooterPageView, TheEditedHeaderKeepsItsSelectedObjectThroughAPaint) {
  HWND header = Header(kPlain);
  const std::u16string png = SolidPng("header_selected_image.png", 40, 20);
  const uint16_t id = InsertPositionedImage(header, png, 5000, 0, false);
  ASSERT_NE(id, 0);
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, kPlain), 2);
  QdTestPump();
  ASSERT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPAGE, 0, 0), 3);
  HWND object = reinterpret_cast<HWND>(SendMessageW(header, QDM_GETOBJECTWINDOW, id, 0));
  ASSERT_NE(object, nullptr);
  SendMessageW(object, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(object, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  QdTestPump();
  ASSERT_EQ(SendMessageW(header, QDM_GETSELECTEDOBJECT, 0, 0), id);
  INT before[2] = {};
  SendMessageW(header, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(before));
  for (int paint = 0; paint < 2; ++paint) {
    (void)Paint();
    QdTestPump();
    EXPECT_EQ(SendMessageW(header, QDM_GETSELECTEDOBJECT, 0, 0), id) << "paint " << paint;
    INT now[2] = {};
    SendMessageW(header, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(now));
    EXPECT_EQ(now[0], before[0]) << "paint " << paint;
    EXPECT_EQ(now[1], before[1]) << "paint " << paint;
    EXPECT_EQ(Text(header), u"plain 3");
  }
  qd::LockedInstance instance(header);
  EXPECT_EQ(instance->selected_object_window, object) << "its selection frame stays";
}

// A text selection of the edited header over, into, out of or after its page number stays
// as it was when the page view paints the header with other pages' numbers.
TEST_F(HeaderFooterPageView, TheEditedHeaderKeepsATextSelectionAroundItsPageNumber) {
  HWND header = Header(kPlain);
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, kPlain), 2);
  QdTestPump();
  ASSERT_EQ(Text(header), u"plain 3");  // the number is the field at 6
  const struct {
    INT from, to;
  } cases[] = {{0, 7}, {7, 0}, {6, 7}, {7, 6}, {5, 6}, {4, 7}, {7, 7}, {6, 6}};
  for (const auto& c : cases) {
    INT selection[2] = {c.from, c.to};
    SendMessageW(header, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(selection));
    INT before[2] = {};
    SendMessageW(header, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(before));
    (void)Paint();
    INT now[2] = {};
    SendMessageW(header, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(now));
    EXPECT_EQ(now[0], before[0]) << c.from << ".." << c.to;
    EXPECT_EQ(now[1], before[1]) << c.from << ".." << c.to;
    EXPECT_EQ(Text(header), u"plain 3");
  }
}

// The positioned objects of the header being edited, behind and in front of its text, show on
// the header's other pages at their place, as those of a header not being edited do.
TEST_F(HeaderFooterPageView, TheEditedHeadersPositionedObjectsShowOnItsOtherPages) {
  const std::u16string more = u"\r\n" + rendertest::LetteredLines(16);
  INT end[2] = {-1, -1};
  SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(end));
  ASSERT_EQ(SendMessageW(window_, QDM_REPLACESEL, 0, reinterpret_cast<LPARAM>(more.c_str())), 2);
  SetView(20, 0);
  ASSERT_GE(PageCount(), 7);
  HWND header = Header(kPlain);
  const std::u16string red = SolidPng("header_front_image.png", 40, 20);
  const std::u16string blue = SolidPng("header_back_image.png", 40, 20, 0, 0, 1);
  const uint16_t front = InsertPositionedImage(header, red, 6500, 0, false);
  const uint16_t back = InsertPositionedImage(header, blue, 4000, 0, true);
  ASSERT_NE(front, 0);
  ASSERT_NE(back, 0);
  const struct {
    bool edited;
    COLORREF front, back;
  } cases[] = {{false, kDimmedRed, RGB(128, 128, 255)}, {true, kRed, kBlue}};
  for (const auto& c : cases) {
    if (c.edited) {
      ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, kPlain), 2);
      QdTestPump();
      ASSERT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPAGE, 0, 0), 3);
    }
    const rendertest::ClientPicture p = Paint();
    for (const int32_t page : {5, 7}) {
      EXPECT_EQ(ColourOfObject(p, header, front, page), c.front) << "page " << page << " edited " << c.edited;
      EXPECT_EQ(ColourOfObject(p, header, back, page), c.back) << "page " << page << " edited " << c.edited;
    }
  }
}

}  // namespace
