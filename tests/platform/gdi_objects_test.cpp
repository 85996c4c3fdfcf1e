// GDI objects: selection answers the previous object, selected objects cannot be deleted,
// stock objects cannot be deleted at all, and live counts come back to where they were.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

namespace {

using GdiObjectsTest = GdiDcTest;

// Pen, brush and font must be the stock defaults of a new device context, but the bitmap is the
// fixture's own. The last check therefore holds only while the fixture selects bitmap_ into dc_
// before a test starts.
TEST_F(GdiObjectsTest, NewDcHoldsTheStockDefaults) {
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BITMAP), bitmap_);
}

// The first two selects put the new objects in and the next two take them out again, each
// answering what it replaced. Both objects must be out of dc_ before the final DeleteObject calls,
// which would otherwise be refused.
TEST_F(GdiObjectsTest, SelectAnswersThePreviousObject) {
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  EXPECT_EQ(SelectObject(dc_, red), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc_, blue), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc_, GetStockObject(BLACK_PEN)), red);
  EXPECT_EQ(SelectObject(dc_, GetStockObject(WHITE_BRUSH)), blue);
  // A null object or a null DC is answered with null. The second call selects red nowhere, so red
  // can still be deleted below.
  EXPECT_EQ(SelectObject(dc_, nullptr), nullptr);
  EXPECT_EQ(SelectObject(nullptr, red), nullptr);
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_TRUE(DeleteObject(blue));
}

TEST_F(GdiObjectsTest, ASelectedObjectIsNotDeleted) {
  // The count is taken as a baseline, so the test does not depend on how many pens are alive when
  // it starts.
  const UINT pens = QdTestCountGdiObjects(OBJ_PEN);
  HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_PEN), pens + 1);
  HGDIOBJ old = SelectObject(dc_, pen);
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));  // still alive
  // Putting the old pen back ends the hold on the new one, and only then does the same
  // DeleteObject call succeed.
  SelectObject(dc_, old);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_FALSE(DeleteObject(pen));  // a stale handle
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_PEN), pens);
}

TEST_F(GdiObjectsTest, ABitmapSelectedIntoOneDcCannotGoIntoAnother) {
  HDC other = CreateCompatibleDC(screen_);
  // The fixture's dc_ already holds bitmap_, and a bitmap can be in one DC at a time, so the
  // second select fails and leaves the first in place.
  EXPECT_EQ(SelectObject(other, bitmap_), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap_));
  DeleteDC(other);
}

TEST_F(GdiObjectsTest, ObjectsInASavedStateStayAlive) {
  HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  HGDIOBJ old = SelectObject(dc_, brush);
  // The brush is current when the state is saved, so the saved copy keeps hold of it even after
  // the next line selects the old brush.
  const int level = SaveDC(dc_);
  SelectObject(dc_, old);
  EXPECT_FALSE(DeleteObject(brush));  // the saved state still holds it
  // Restoring removes the saved state but makes the brush current again. It has to be deselected
  // once more before it can be deleted.
  RestoreDC(dc_, level);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush);
  SelectObject(dc_, old);
  EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiObjectsTest, StockObjectsSurviveDeleteObject) {
  HGDIOBJ stock = GetStockObject(GRAY_BRUSH);
  // Deleting a stock object reports success yet changes nothing, which is why the test goes on to
  // read the brush back through the same handle.
  EXPECT_TRUE(DeleteObject(stock));
  LOGBRUSH lb{};
  EXPECT_EQ(GetObjectW(stock, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(128, 128, 128));
  EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST_F(GdiObjectsTest, GetObjectDescribesEachKind) {
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(10, 20, 30));
  LOGPEN lp{};
  EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(10, 20, 30));
  // With a null buffer GetObjectW copies nothing and answers the size the caller has to provide.
  EXPECT_EQ(GetObjectW(pen, 0, nullptr), static_cast<int>(sizeof(LOGPEN)));

  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(1, 1, 1));
  LOGBRUSH lb{};
  GetObjectW(hatch, sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
  EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));

  BITMAP bm{};
  EXPECT_EQ(GetObjectW(bitmap_, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, width_);
  EXPECT_EQ(bm.bmHeight, height_);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(GetObjectType(dc_), static_cast<DWORD>(OBJ_MEMDC));
  DeleteObject(pen);
  DeleteObject(hatch);
}

TEST_F(GdiObjectsTest, CountsComeBackAfterAMixOfObjects) {
  // The order matters: before[4] below is the baseline for OBJ_DC, the fifth entry.
  const UINT kinds[] = {OBJ_PEN, OBJ_BRUSH, OBJ_BITMAP, OBJ_REGION, OBJ_DC};
  std::vector<UINT> before;
  for (UINT k : kinds) before.push_back(QdTestCountGdiObjects(k));
  HDC dc = CreateCompatibleDC(dc_);
  HBITMAP bm = CreateCompatibleBitmap(dc_, 4, 4);
  HGDIOBJ old = SelectObject(dc, bm);
  HRGN rgn = CreateRectRgn(0, 0, 2, 2);
  HBRUSH brush = CreateSolidBrush(0);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_DC), before[4] + 1);
  // The bitmap has to leave dc first, or its DeleteObject in the loop would be refused.
  SelectObject(dc, old);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(bm), static_cast<HGDIOBJ>(rgn), static_cast<HGDIOBJ>(brush),
                    static_cast<HGDIOBJ>(pen)})
    EXPECT_TRUE(DeleteObject(o));
  DeleteDC(dc);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(QdTestCountGdiObjects(kinds[i]), before[i]) << kinds[i];
}

// A new memory DC starts with a one-bit bitmap selected, and a compatible bitmap copies the format
// of the DC it is given. To get a colour bitmap, pass a DC that already holds one, as the test
// above does with dc_.
TEST_F(GdiObjectsTest, CompatibleBitmapOfAFreshMemoryDcIsMonochrome) {
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(fresh, 8, 8);
  BITMAP bm{};
  GetObjectW(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(mono);
  DeleteDC(fresh);
}

// Stock objects come into being on first use and never count as live objects, even when the
// count is the first thing a process asks for.
TEST(GdiLiveCounts, StockObjectsNeverCount) {
  // These are absolute counts, not differences from a baseline, so no pen, brush, font or bitmap
  // may be alive at this point. That is why the test uses no fixture, whose own bitmap would
  // count.
  for (UINT kind : {OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP}) EXPECT_EQ(QdTestCountGdiObjects(kind), 0u) << kind;
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_PEN), 1u);
  DeleteObject(pen);
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_PEN), 0u);
}

}  // namespace
