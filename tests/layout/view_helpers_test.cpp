// The visible area in twips, translucent fills and the message font's line height.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "layout/message_font.h"
#include "layout/translucent_fill.h"
#include "layout/units.h"
#include "layout/visible_area.h"
#include "layout/update_area.h"
#include "qdwin/gdi.h"
#include "qdwin/test_gdi.h"

namespace {

using layout_test::DeviceTest;

// Checks three helpers against values computed independently with GDI: the visible rectangle, a
// translucent fill and the message font's line height. The first works on the fixture's window and
// instance, the other two on display contexts they create and delete themselves. The expectations
// come from the real client area, pixels and text metrics, so they hold for different window sizes
// and fonts.
TEST_F(DeviceTest, VisibleRectOfASelfScrollingControlIsItsClientAreaInTwips) {
  instance_->view_mode = 0x4000;
  instance_->scroll_x = 500;
  instance_->zoom = 200;
  // Fixes the resolution so that the expected values do not depend on the DC. At 96 dpi and zoom
  // 200 a pixel is 144000 / 19200 = 7.5 twips.
  instance_->resolution_override = 96;
  HDC dc = GetDC(window_);
  RECT client{};
  GetClientRect(window_, &client);
  RECT rect{};
  EXPECT_EQ(qd::GetVisibleRectTwips(window_, dc, instance_, &rect), SIMPLEREGION);
  EXPECT_EQ(rect.left, 500);
  // The scroll offset is added without scaling: a client width of 100 pixels would give 500 + 750
  // = 1250.
  EXPECT_EQ(rect.right, 500 + MulDiv(client.right, 144000, 96 * 200));
  EXPECT_EQ(rect.bottom, qd::PixelsToTwips(client.bottom, 96, 200)) << "no vertical scroll added";
  ReleaseDC(window_, dc);
}

TEST(TranslucentFill, BlendsAConstantOpacityAndFreesEverything) {
  HDC screen = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Created from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
  // compatible with it would have no colours to blend.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 20);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all = {0, 0, 20, 20};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  // The counts are taken once the test's own objects exist and the white brush is gone, so a later
  // difference can only come from the fill.
  const UINT dcs = QdTestCountGdiObjects(OBJ_DC);
  const UINT bitmaps = QdTestCountGdiObjects(OBJ_BITMAP);
  const UINT brushes = QdTestCountGdiObjects(OBJ_BRUSH);

  // The low byte of 0x180 is 128, so black over white leaves 255 - 128 = 127. The check below
  // allows 2 either way for rounding.
  EXPECT_TRUE(qd::FillRectTranslucent(dc, RECT{5, 5, 15, 15}, RGB(0, 0, 0), 0x180));  // only the low byte counts
  const COLORREF inside = GetPixel(dc, 10, 10);
  EXPECT_NEAR(GetRValue(inside), 127, 2);
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_DC), dcs);
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_BITMAP), bitmaps);
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_BRUSH), brushes);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteDC(screen);
}

TEST(MessageFont, LineHeightAddsThreeTimesThirtyTwips) {
  HDC screen = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
  LOGFONTW logfont{};
  qd::GetMessageFontLogFont(&logfont, 0);
  ASSERT_NE(logfont.lfHeight, 0);
  HFONT font = CreateFontIndirectW(&logfont);
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  // The screen DC has its former font back before the call below, so the function has to select
  // the message font itself to reach the same metrics.
  SelectObject(screen, old);
  DeleteObject(font);
  // At 96 dpi 30 twips are 2 pixels, so the three additions come to 6.
  EXPECT_EQ(qd::GetMessageFontLineHeight(screen, 96), metrics.tmHeight + metrics.tmExternalLeading + 3 * 2);
  DeleteDC(screen);
}

}  // namespace
