// View exports as a host sees them: the frame of a view metafile follows the area asked for,
// flag 0x100 draws it in window pixels at the zoom instead of twips, and the desk of a view
// ending just below the last page stops at the view's bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/test_user.h"
#include "render/export_records.h"
#include "render/page_export.h"
#include "support/svg_block.h"
#include "tests/support/editor_fixture.h"

namespace {

constexpr uint32_t kFlagsRefusedBelow = 0x20;

ENHMETAHEADER HeaderOf(HENHMETAFILE metafile) {
  ENHMETAHEADER header{};
  EXPECT_GE(GetEnhMetaFileHeader(metafile, sizeof header, &header), 88u);
  DeleteEnhMetaFile(metafile);
  return header;
}

TEST(PixelRectToHimetric, ScalesByTheDeviceSizeInHundredthsOfAMillimetre) {
  HDC dc = GetDC(nullptr);
  const int width_mm = GetDeviceCaps(dc, HORZSIZE), width_px = GetDeviceCaps(dc, HORZRES);
  const int height_mm = GetDeviceCaps(dc, VERTSIZE), height_px = GetDeviceCaps(dc, VERTRES);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  struct Case {
    RECT pixels;
  } cases[] = {{{0, 0, 0, 0}}, {{0, 0, dpi, dpi}}, {{10, 20, 330, 250}}, {{-40, -10, 0, 0}}};
  for (const Case& c : cases) {
    RECT out{};
    qd::PixelRectToHimetric(dc, c.pixels, &out);
    EXPECT_EQ(out.left, MulDiv(c.pixels.left, width_mm * 100, width_px));
    EXPECT_EQ(out.top, MulDiv(c.pixels.top, height_mm * 100, height_px));
    EXPECT_EQ(out.right, MulDiv(c.pixels.right, width_mm * 100, width_px));
    EXPECT_EQ(out.bottom, MulDiv(c.pixels.bottom, height_mm * 100, height_px));
  }
  RECT inch{};
  qd::PixelRectToHimetric(dc, RECT{0, 0, dpi, dpi}, &inch);
  EXPECT_NEAR(inch.right, 2540, 30) << "one inch of pixels is about 25.4 mm";
  EXPECT_NEAR(inch.bottom, 2540, 30);
  ReleaseDC(nullptr, dc);
}

class ViewMetafileExportTest : public qdtest::EditorTest {
 protected:
  // Wrapped to the text width, so zooms above 400 are allowed.
  HWND NormalView(const std::u16string& text) {
    HWND w = Create(nullptr, RECT{10, 10, 410, 310});
    EXPECT_NE(w, nullptr);
    EXPECT_EQ(SendMessageW(w, QDM_SETVIEWMODE, 0x0002, 0), 1);
    SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    QdTestPump();
    return w;
  }
  static HENHMETAFILE ViewMetafile(HWND w, uint32_t flags, RECT rect = {}) {
    qd::ViewMetafileRequest request{sizeof(qd::ViewMetafileRequest), rect, 0, 0, 0};
    return reinterpret_cast<HENHMETAFILE>(
        SendMessageW(w, QDM_GETVIEWMETAFILE, flags, reinterpret_cast<LPARAM>(&request)));
  }
};

// The frame is the area asked for, not the area moved to the origin: an area at (100, 50)
// keeps its offset, in the same proportion as its size.
TEST_F(ViewMetafileExportTest, FrameKeepsTheAreasPlace) {
  HWND w = NormalView(u"Hello view metafile");
  struct Case {
    uint32_t flags;
  } cases[] = {{qd::kExportBody}, {qd::kExportBody | qd::kExportViewPixels}};
  for (const Case& c : cases) {
    const ENHMETAHEADER at_origin = HeaderOf(ViewMetafile(w, c.flags, RECT{0, 0, 200, 150}));
    const ENHMETAHEADER moved = HeaderOf(ViewMetafile(w, c.flags, RECT{100, 50, 300, 200}));
    const LONG width = at_origin.rclFrame.right - at_origin.rclFrame.left;
    const LONG height = at_origin.rclFrame.bottom - at_origin.rclFrame.top;
    EXPECT_EQ(at_origin.rclFrame.left, 0) << c.flags;
    EXPECT_GT(width, 0) << c.flags;
    EXPECT_NEAR(moved.rclFrame.right - moved.rclFrame.left, width, 2) << c.flags;
    EXPECT_NEAR(moved.rclFrame.bottom - moved.rclFrame.top, height, 2) << c.flags;
    EXPECT_NEAR(moved.rclFrame.left * 2, width, 4) << c.flags << ": 100 of 200 pixels";
    EXPECT_NEAR(moved.rclFrame.top * 3, height, 6) << c.flags << ": 50 of 150 pixels";
  }
  EXPECT_EQ(TakeError(), 0u);
}

// With 0x100 the frame is the pixel area on the window's DC and the drawing lies in window
// pixels at the zoom; without it the drawing is in twips, 15 units a pixel at 96 dpi.
TEST_F(ViewMetafileExportTest, ViewPixelsDrawInWindowPixelsAtTheZoom) {
  HWND w = NormalView(u"Hello");  // short enough to stay one line at zoom 500
  RECT client{};
  GetClientRect(w, &client);
  HDC window_dc = GetDC(w);
  RECT expected_frame{};
  qd::PixelRectToHimetric(window_dc, client, &expected_frame);
  ReleaseDC(w, window_dc);
  const ENHMETAHEADER pixels = HeaderOf(ViewMetafile(w, qd::kExportBody | qd::kExportViewPixels));
  EXPECT_EQ(pixels.rclFrame.left, expected_frame.left);
  EXPECT_EQ(pixels.rclFrame.top, expected_frame.top);
  EXPECT_EQ(pixels.rclFrame.right, expected_frame.right);
  EXPECT_EQ(pixels.rclFrame.bottom, expected_frame.bottom);
  const LONG text_width = pixels.rclBounds.right - pixels.rclBounds.left;
  ASSERT_GT(text_width, 20) << "the text is drawn";
  EXPECT_LT(pixels.rclBounds.right, client.right) << "the text fits the window in pixels";
  const ENHMETAHEADER twips = HeaderOf(ViewMetafile(w, qd::kExportBody));
  EXPECT_NEAR(twips.rclBounds.right - twips.rclBounds.left, 15 * text_width, 15 * 12) << "twips without 0x100";
  struct Case {
    int zoom;
  } cases[] = {{200}, {500}};
  for (const Case& c : cases) {
    ASSERT_EQ(SendMessageW(w, QDM_SETZOOM, static_cast<WPARAM>(c.zoom), 0), 1);
    QdTestPump();
    const ENHMETAHEADER zoomed = HeaderOf(ViewMetafile(w, qd::kExportBody | qd::kExportViewPixels));
    EXPECT_NEAR(zoomed.rclBounds.right - zoomed.rclBounds.left, text_width * c.zoom / 100, 6 * c.zoom / 100)
        << "zoom " << c.zoom;
    WithInstance(w, [&](qd::CEditorInstance* instance) { EXPECT_EQ(instance->zoom, c.zoom); });
  }
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(ViewMetafileExportTest, RefusedBitsStillRefuseWithViewPixels) {
  HWND w = NormalView(u"Hello");
  EXPECT_EQ(ViewMetafile(w, qd::kExportBody | qd::kExportViewPixels | kFlagsRefusedBelow), nullptr);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(0xA246u));
}

// The request records are packed and a host may place them anywhere: an area at an odd
// address is read as well as an aligned one.
TEST_F(ViewMetafileExportTest, RequestsAtOddAddressesAreRead) {
  HWND w = NormalView(u"Hello");
  alignas(8) BYTE buffer[1 + sizeof(qd::ViewSvgArea)] = {};
  const qd::ViewSvgArea area{{0, 0, 200, 100}, 0, 0};
  std::memcpy(buffer + 1, &area, sizeof area);
  qd::ViewSvgOptions options{sizeof(qd::ViewSvgOptions), qd::kExportBody, 0};
  const std::string svg = qdtest::TakeSvgBlock(reinterpret_cast<HGLOBAL>(
      SendMessageW(w, QDM_GETVIEWSVG, reinterpret_cast<WPARAM>(&options), reinterpret_cast<LPARAM>(buffer + 1))));
  EXPECT_NE(svg.find("Hello"), std::string::npos) << svg;
  EXPECT_EQ(TakeError(), 0u);
}

// A page-view window on one small page at zoom 25 (60 twips a pixel): the page lies from
// 567 to 3407 twips down the view.
class ViewDeskTest : public qdtest::EditorTest {
 protected:
  HWND OnePage(int client_height) {
    HWND w = Create(nullptr, RECT{0, 0, 400, client_height});
    EXPECT_NE(w, nullptr);
    EXPECT_EQ(SendMessageW(w, QDM_SETVIEWMODE, 0x0103, 0), 1);
    SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"one"));
    RECT margins{1134, 720, 1134, 720};
    EXPECT_NE(SendMessageW(w, QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    const INT page_size[2] = {11906, 2 * 720 + 1400};
    EXPECT_NE(SendMessageW(w, QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(page_size)), 0);
    EXPECT_EQ(SendMessageW(w, QDM_SETZOOM, 25, 0), 1);
    QdTestPump();
    return w;
  }
};

// The lowest edge of the desk's strips (the lowest y + height of a desk-grey rectangle).
int DeskBottom(const std::string& svg) {
  const std::regex rect("<rect x=\"-?[0-9]+\" y=\"(-?[0-9]+)\" width=\"[0-9]+\" height=\"([0-9]+)\" fill=\"#d9d9d9\"");
  int bottom = -1;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it) {
    bottom = std::max(bottom, std::atoi((*it)[1].str().c_str()) + std::atoi((*it)[2].str().c_str()));
  }
  return bottom;
}

// Below the last page the desk reaches the view's bottom and no further, also when the view
// ends less than a band (567 twips) below the page.
TEST_F(ViewDeskTest, DeskBelowTheLastPageEndsAtTheViewsBottom) {
  struct Case {
    int client_height;  // pixels; the view's bottom in twips is 60 times that
  } cases[] = {{60}, {63}, {520}};
  for (const Case& c : cases) {
    HWND w = OnePage(c.client_height);
    RECT client{};
    GetClientRect(w, &client);
    qd::ViewSvgOptions options{sizeof(qd::ViewSvgOptions), qd::kExportBackground, 0};
    const std::string svg = qdtest::TakeSvgBlock(
        reinterpret_cast<HGLOBAL>(SendMessageW(w, QDM_GETVIEWSVG, reinterpret_cast<WPARAM>(&options), 0)));
    ASSERT_FALSE(svg.empty()) << c.client_height;
    EXPECT_EQ(DeskBottom(svg), client.bottom * 60) << c.client_height << svg;
    DestroyWindow(w);
  }
  EXPECT_EQ(TakeError(), 0u);
}

}  // namespace
