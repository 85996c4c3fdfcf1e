// Twips mappings, saved mappings and the resolution each kind of DC reports.
#include <gtest/gtest.h>

#include "core/editor_instance.h"
#include "layout/output_device.h"
#include "layout/twips_mapping.h"
#include "qdwin/test_kernel.h"
#include "qdwin/windows.h"
#include "qdwin/gdi.h"

namespace {

// Checks the mapping state that the functions under test leave on a real display information
// context, and the resolution they report for it and for a printer. SetUp creates a new context
// for each test and TearDown deletes it, so extents and origins set by one test cannot reach the
// next. Read fetches the state back from GDI, so the tests see what the context holds and not what
// was passed in.
class TwipsMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display_, nullptr);
    dpi_ = GetDeviceCaps(display_, LOGPIXELSX);
    ASSERT_GT(dpi_, 0);
  }
  void TearDown() override { DeleteDC(display_); }

  struct Mapping {
    SIZE window;
    SIZE viewport;
    POINT window_origin;
  };
  Mapping Read() const {
    Mapping m{};
    GetWindowExtEx(display_, &m.window);
    GetViewportExtEx(display_, &m.viewport);
    GetWindowOrgEx(display_, &m.window_origin);
    return m;
  }

  HDC display_ = nullptr;
  int dpi_ = 0;
};

TEST_F(TwipsMapping, ExtentsSwitchAboveZoom400) {
  struct Case {
    int zoom;
    int axes;
    int window_x, viewport_x, window_y, viewport_y;
  };
  const int d = 96;
  // Up to zoom 400 the window extent is 144000 / zoom and the viewport stays at the dpi: zoom 150
  // gives 960. Above that the window stays at 1440 and the viewport grows to zoom * dpi / 100, so
  // 401 gives 384. A window extent of 144000 / 32767 would be cut to 4, nearly a tenth off.
  const Case cases[] = {
      {100, 2, 1440, d, 1440, d},
      {400, 2, 360, d, 360, d},
      {401, 2, 1440, 401 * d / 100, 1440, 401 * d / 100},
      {150, 1, 960, d, 1, 1},  // x only: y stays in device units
      {32767, 2, 1440, 32767 * d / 100, 1440, 32767 * d / 100},
  };
  ASSERT_EQ(dpi_, d) << "the display reports 96 dpi";
  for (const Case& c : cases) {
    // The same context serves all cases, so the x-only one also shows that y is set back to 1 by 1
    // and does not keep the 1440 of the case before.
    ASSERT_EQ(qd::SetTwipsMapping(display_, 250, c.zoom, c.axes, nullptr), display_);
    const Mapping m = Read();
    EXPECT_EQ(GetMapMode(display_), MM_ANISOTROPIC);
    EXPECT_EQ(m.window.cx, c.window_x) << "zoom " << c.zoom;
    EXPECT_EQ(m.viewport.cx, c.viewport_x) << "zoom " << c.zoom;
    EXPECT_EQ(m.window.cy, c.window_y) << "zoom " << c.zoom;
    EXPECT_EQ(m.viewport.cy, c.viewport_y) << "zoom " << c.zoom;
    EXPECT_EQ(m.window_origin.x, 250);
    EXPECT_EQ(m.window_origin.y, 0);
  }
}

TEST_F(TwipsMapping, SaveAndRestoreGiveTheExactMappingBack) {
  // The mode has to come first, because GDI ignores extents set in MM_TEXT. The values below all
  // differ, so a mixed-up axis or field would show.
  SetMapMode(display_, MM_ANISOTROPIC);
  SetWindowExtEx(display_, 1234, 567, nullptr);
  SetViewportExtEx(display_, 89, 1011, nullptr);
  SetWindowOrgEx(display_, -17, 23, nullptr);
  SetViewportOrgEx(display_, 5, -6, nullptr);
  qd::MappingState saved{};
  qd::SaveMapping(display_, &saved);

  // Leaves the saved mapping on purpose; otherwise a restore that did nothing would pass.
  qd::ResetMapping(display_);
  EXPECT_EQ(GetMapMode(display_), MM_TEXT);
  qd::RestoreMapping(display_, saved);

  qd::MappingState again{};
  qd::SaveMapping(display_, &again);
  EXPECT_EQ(again.mode, MM_ANISOTROPIC);
  EXPECT_EQ(again.window_extent.cx, 1234);
  EXPECT_EQ(again.window_extent.cy, 567);
  EXPECT_EQ(again.viewport_extent.cx, 89);
  EXPECT_EQ(again.viewport_extent.cy, 1011);
  EXPECT_EQ(again.window_origin.x, -17);
  EXPECT_EQ(again.window_origin.y, 23);
  EXPECT_EQ(again.viewport_origin.x, 5);
  EXPECT_EQ(again.viewport_origin.y, -6);
}

TEST_F(TwipsMapping, EffectiveResolutionPerKindOfDevice) {
  QdTestResetProfile();
  HDC printer = CreateICW(u"", u"", nullptr, nullptr);  // the default printer
  ASSERT_NE(printer, nullptr);
  const int printer_dpi = GetDeviceCaps(printer, LOGPIXELSX);

  // Value initialisation leaves both resolutions and the output device at zero, which counts as
  // nothing chosen. The fields are then filled one at a time, each adding a source that outranks
  // those before it.
  qd::CEditorInstance instance{};
  EXPECT_EQ(qd::GetEffectiveDpi(display_, &instance, LOGPIXELSX), dpi_) << "nothing chosen";
  instance.screen_resolution = 144;
  EXPECT_EQ(qd::GetEffectiveDpi(display_, &instance, LOGPIXELSY), 144);
  instance.resolution_override = 120;
  EXPECT_EQ(qd::GetEffectiveDpi(display_, &instance, LOGPIXELSX), 120) << "the override wins";
  EXPECT_EQ(qd::GetEffectiveDpi(printer, &instance, LOGPIXELSX), printer_dpi) << "the screen only";
  EXPECT_EQ(qd::GetEffectiveDpi(display_, nullptr, LOGPIXELSX), dpi_);

  qd::OutputDevice device{};
  device.marker = qd::kOutputDeviceMarker;
  device.layout_resolution_x = 600;
  device.layout_resolution_y = 0;
  // The override of 120 is still set, so the 600 shows that the output device outranks it, for the
  // printer too.
  instance.output_device = &device;
  EXPECT_EQ(qd::GetEffectiveDpi(display_, &instance, LOGPIXELSX), 600) << "every DC while exporting";
  EXPECT_EQ(qd::GetEffectiveDpi(printer, &instance, LOGPIXELSX), 600);
  // The fallback goes to the DC's own value, not to the override of 120 or the screen resolution
  // of 144.
  EXPECT_EQ(qd::GetEffectiveDpi(display_, &instance, LOGPIXELSY), dpi_) << "0 falls back to the device";
  DeleteDC(printer);
}

}  // namespace
