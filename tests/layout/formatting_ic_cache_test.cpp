// The shared information context of the formatting device: sharing, private contexts while
// borrowed, the display fallback, the twips mapping, and measuring independent of the zoom.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "layout/formatting_device.h"
#include "layout/formatting_ic_cache.h"
#include "layout/twips_mapping.h"
#include "qdwin/gdi_text.h"
#include "qdwin/test_gdi.h"

namespace {

using layout_test::DeviceTest;

class FormattingIC : public DeviceTest {
 protected:
  UINT LiveDCs() const { return QdTestCountGdiObjects(OBJ_DC); }
};

TEST_F(FormattingIC, TwoWindowsOnOnePrinterShareOneContext) {
  const ATOM first_window = AddAtomW(u"Draft Printer");
  const ATOM second_window = qd::DuplicateDeviceAtom(first_window, 2);
  const UINT before = LiveDCs();
  HDC a = qd::AcquireFormattingIC(first_window);
  HDC b = qd::AcquireFormattingIC(second_window);
  EXPECT_EQ(a, b);
  EXPECT_EQ(LiveDCs(), before + 1) << "one context created";
  EXPECT_EQ(qd::GetFormattingICCacheState().use_count, 2);

  // A display window while the printer context is borrowed gets a private one.
  HDC display = qd::AcquireFormattingIC(1);
  EXPECT_NE(display, a);
  EXPECT_EQ(LiveDCs(), before + 2);
  EXPECT_EQ(qd::GetFormattingICCacheState().context, a);
  EXPECT_TRUE(qd::ReleaseFormattingIC(display));
  EXPECT_EQ(LiveDCs(), before + 1) << "the private context is deleted on release";

  EXPECT_TRUE(qd::ReleaseFormattingIC(a));
  EXPECT_TRUE(qd::ReleaseFormattingIC(b));
  EXPECT_EQ(qd::GetFormattingICCacheState().use_count, 0);
  EXPECT_EQ(LiveDCs(), before + 1) << "the cached context stays";

  // Repeated borrowing creates nothing new.
  for (int i = 0; i < 5; ++i) {
    HDC again = qd::AcquireFormattingIC(first_window);
    EXPECT_EQ(again, a);
    qd::ReleaseFormattingIC(again);
  }
  EXPECT_EQ(LiveDCs(), before + 1);

  // With no borrowers another device replaces the cache.
  HDC display_cached = qd::AcquireFormattingIC(1);
  EXPECT_EQ(qd::GetFormattingICCacheState().device, 1);
  EXPECT_EQ(LiveDCs(), before + 1);
  qd::ReleaseFormattingIC(display_cached);
  qd::DeleteSharedDC();
  EXPECT_EQ(LiveDCs(), before);
  EXPECT_EQ(qd::GetFormattingICCacheState().device, 0);
  EXPECT_TRUE(qd::ReleaseFormattingIC(nullptr));
  qd::ReleaseDeviceAtom(first_window);
  qd::ReleaseDeviceAtom(second_window);
}

TEST_F(FormattingIC, AnUnreachablePrinterFallsBackToAPrivateDisplayContext) {
  const ATOM gone = AddAtomW(u"Unplugged Printer");
  const UINT before = LiveDCs();
  HDC context = qd::AcquireFormattingIC(gone);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(GetDeviceCaps(context, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_NE(qd::GetFormattingICCacheState().context, context);
  qd::ReleaseFormattingIC(context);
  EXPECT_EQ(LiveDCs(), before);
  DeleteAtom(gone);
}

TEST_F(FormattingIC, ContextsComeInTwipsAtZoom100) {
  for (uint16_t device : {uint16_t{1}, uint16_t{2}, uint16_t{0}}) {
    HDC context = qd::AcquireFormattingIC(device);
    SIZE window{}, viewport{};
    GetWindowExtEx(context, &window);
    GetViewportExtEx(context, &viewport);
    EXPECT_EQ(GetMapMode(context), MM_ANISOTROPIC);
    EXPECT_EQ(window.cx, 1440);
    EXPECT_EQ(window.cy, 1440);
    EXPECT_EQ(viewport.cx, GetDeviceCaps(context, LOGPIXELSX));
    EXPECT_EQ(viewport.cy, GetDeviceCaps(context, LOGPIXELSY));
    qd::ReleaseFormattingIC(context);
  }
}

// Line layout is not built yet: what it relies on is that text measured against the
// formatting device comes out the same in twips whatever the display zoom, and the same as on
// a printer DC mapped the same way.
TEST_F(FormattingIC, MeasuringIsIndependentOfTheDisplayZoom) {
  const WCHAR text[] = u"The same text breaks into the same lines";
  const int count = static_cast<int>(sizeof text / sizeof text[0]) - 1;
  LOGFONTW logfont{};
  logfont.lfHeight = -240;  // 12 points in twips
  HFONT font = CreateFontIndirectW(&logfont);
  ASSERT_NE(font, nullptr);
  const auto measure = [&](HDC dc) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, text, count, &size));
    SelectObject(dc, old);
    return size.cx;
  };
  for (uint16_t device : {uint16_t{1}, uint16_t{2}}) {
    instance_->formatting_device = device;
    int32_t widths[3] = {};
    const uint16_t zooms[3] = {50, 100, 400};
    for (int i = 0; i < 3; ++i) {
      instance_->zoom = zooms[i];
      HDC context = qd::GetFormattingIC(instance_);
      widths[i] = measure(context);
      qd::ReleaseFormattingIC(context);
    }
    EXPECT_GT(widths[0], 1000);
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_EQ(widths[1], widths[2]);
    if (device == 2) {
      HDC printer = qd::CreateDeviceFromString(nullptr, 0);
      ASSERT_NE(printer, nullptr);
      qd::SetTwipsMapping(printer, 0, 100, 2, nullptr);
      EXPECT_EQ(measure(printer), widths[0]) << "printing measures as the formatting device";
      DeleteDC(printer);
    }
  }
  DeleteObject(font);
}

}  // namespace
