// Mapping modes: logical ↔ device in integers with GDI's rounding.
#include <gtest/gtest.h>

#include "qdwin/gdi.h"

namespace {

// Tests coordinate conversion on a memory DC into which no bitmap is selected, since nothing is
// drawn. A test sets up a mapping, often with Twips, then sends single points through ToDevice and
// ToLogical, which convert a local copy and return it.
class MappingTest : public ::testing::Test {
 protected:
  void SetUp() override { dc_ = CreateCompatibleDC(nullptr); }
  void TearDown() override { DeleteDC(dc_); }
  // The twips mapping the layout uses: window extent 144000 / zoom, viewport the resolution.
  void Twips(int dpi, int zoom) {
    // SetMapMode answers the previous mode, so Twips must be called with the DC in MM_TEXT. The
    // extents come after it because they take effect only in a mode that lets them be set.
    ASSERT_EQ(SetMapMode(dc_, MM_ANISOTROPIC), MM_TEXT);
    ASSERT_TRUE(SetWindowExtEx(dc_, 144000 / zoom, 144000 / zoom, nullptr));
    ASSERT_TRUE(SetViewportExtEx(dc_, dpi, dpi, nullptr));
  }
  POINT ToDevice(int x, int y) {
    POINT p{x, y};
    EXPECT_TRUE(LPtoDP(dc_, &p, 1));
    return p;
  }
  POINT ToLogical(int x, int y) {
    POINT p{x, y};
    EXPECT_TRUE(DPtoLP(dc_, &p, 1));
    return p;
  }
  HDC dc_ = nullptr;
};

TEST_F(MappingTest, TwipsAt96DpiZoom100Maps1440To96) {
  Twips(96, 100);
  EXPECT_EQ(ToDevice(1440, 2880).x, 96);
  EXPECT_EQ(ToDevice(1440, 2880).y, 192);
  EXPECT_EQ(ToLogical(96, 1).x, 1440);
}

TEST_F(MappingTest, LogicalToDeviceRoundsHalfAwayFromZero) {
  Twips(96, 100);  // 15 twips a pixel
  struct Case {
    int logical, device;
  };
  // The turn comes between 7 / 15, which is under half and gives 0, and 8 / 15, which is over half
  // and gives 1. Negative values mirror the positive ones instead of rounding down.
  const Case cases[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}, {22, 1}, {23, 2}, {-7, 0}, {-8, -1}, {-22, -1}, {-23, -2}};
  for (const Case& c : cases) EXPECT_EQ(ToDevice(c.logical, 0).x, c.device) << c.logical;
}

TEST_F(MappingTest, DeviceToLogicalToDeviceIsExactOverASweep) {
  const int zooms[] = {10, 25, 50, 75, 100, 110, 133, 150, 200, 400, 500};
  const int resolutions[] = {96, 120, 600};
  for (int dpi : resolutions) {
    for (int zoom : zooms) {
      // At 600 dpi and zoom 400 the window extent is 360 for 600 pixels, so several pixels share
      // one logical unit; at zoom 200 it is 720 and the sweep runs.
      if (144000 / zoom < dpi) continue;  // a logical unit larger than a pixel cannot round-trip
      // Twips expects to find MM_TEXT, and the previous round left MM_ANISOTROPIC.
      SetMapMode(dc_, MM_TEXT);
      Twips(dpi, zoom);
      SetViewportOrgEx(dc_, 7, -3, nullptr);
      SetWindowOrgEx(dc_, -1234, 567, nullptr);
      for (int d = -3000; d <= 3000; d += 7) {
        // Opposite signs on the two axes test rounding on both sides of zero in one pass.
        const POINT l = ToLogical(d, -d);
        const POINT back = ToDevice(l.x, l.y);
        ASSERT_EQ(back.x, d) << "dpi " << dpi << " zoom " << zoom;
        ASSERT_EQ(back.y, -d) << "dpi " << dpi << " zoom " << zoom;
      }
    }
  }
}

TEST_F(MappingTest, OriginsAndOffsetsCompose) {
  Twips(96, 100);
  SetWindowOrgEx(dc_, 1440, 0, nullptr);
  POINT old{};
  SetViewportOrgEx(dc_, 10, 20, &old);
  EXPECT_EQ(old.x, 0);
  OffsetViewportOrgEx(dc_, 5, 5, &old);
  EXPECT_EQ(old.x, 10);
  // The window origin is subtracted before scaling and the viewport origin added after it: (2880 -
  // 1440) / 15 + 15 = 111 and 150 / 15 + 25 = 35.
  const POINT p = ToDevice(2880, 150);
  EXPECT_EQ(p.x, 96 + 15);
  EXPECT_EQ(p.y, 10 + 25);
  POINT vp{};
  GetViewportOrgEx(dc_, &vp);
  EXPECT_EQ(vp.x, 15);
  EXPECT_EQ(vp.y, 25);
}

TEST_F(MappingTest, FixedModesKeepTheirExtentsAndFlipY) {
  ASSERT_EQ(SetMapMode(dc_, MM_TWIPS), MM_TEXT);
  EXPECT_TRUE(SetWindowExtEx(dc_, 5, 5, nullptr));  // accepted, ignored
  SIZE ext{};
  GetWindowExtEx(dc_, &ext);
  EXPECT_EQ(ext.cx, 1440);
  const POINT p = ToDevice(1440, 1440);
  EXPECT_EQ(p.x, 96);
  // In this mode the logical y axis points up, so a positive y lands above the origin.
  EXPECT_EQ(p.y, -96);
  SetMapMode(dc_, MM_LOMETRIC);
  // The unit is a tenth of a millimetre, so 254 is one inch, or 96 pixels.
  EXPECT_EQ(ToDevice(254, 0).x, 96);
}

TEST_F(MappingTest, IsotropicShrinksTheLongerAxis) {
  SetMapMode(dc_, MM_ISOTROPIC);
  SetWindowExtEx(dc_, 100, 100, nullptr);
  // Both axes must have the same scale. A square window in a 400 x 200 viewport is limited by the
  // height, so the width comes down to 200.
  SetViewportExtEx(dc_, 400, 200, nullptr);
  SIZE vp{};
  GetViewportExtEx(dc_, &vp);
  EXPECT_EQ(vp.cx, 200);
  EXPECT_EQ(vp.cy, 200);
}

TEST_F(MappingTest, BadArgumentsAreRefused) {
  EXPECT_EQ(SetMapMode(dc_, 99), 0);
  // The extents are checked in this mode because a fixed mode accepts them and ignores them. A
  // zero extent would leave no usable scale.
  SetMapMode(dc_, MM_ANISOTROPIC);
  EXPECT_FALSE(SetWindowExtEx(dc_, 0, 10, nullptr));
  EXPECT_FALSE(SetViewportExtEx(dc_, 10, 0, nullptr));
  EXPECT_EQ(SetMapMode(nullptr, MM_TEXT), 0);
  POINT p{1, 1};
  EXPECT_FALSE(LPtoDP(nullptr, &p, 1));
}

TEST_F(MappingTest, SaveDcRestoresTheMapping) {
  const int level = SaveDC(dc_);
  Twips(96, 100);
  EXPECT_EQ(ToDevice(1440, 0).x, 96);
  EXPECT_TRUE(RestoreDC(dc_, level));
  EXPECT_EQ(GetMapMode(dc_), MM_TEXT);
  EXPECT_EQ(ToDevice(1440, 0).x, 1440);
  EXPECT_FALSE(RestoreDC(dc_, level));  // already popped
}

}  // namespace
