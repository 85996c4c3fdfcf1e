// Text output on a memory DC: pixels where the text should be, alignment, the opaque
// rectangle and clipping.
#include <algorithm>
#include <cstdint>

#include "tests/platform/text_fixture.h"

namespace {

// Draws text into a white 32-bit bitmap and checks where the coloured pixels fall. SetUp runs the
// base fixture first for the DC, then selects the bitmap and whitens it; TearDown undoes this in
// reverse order. The tests draw through dc_ and read the result from pixels_, mostly by way of
// InkBox, which gives the bounds of all pixels that are not white. Limits allow a few pixels of
// slack where the glyph's own side bearings matter. The DrawTextW test also measures without
// drawing.
class TextOutputTest : public TextDcTest {
 protected:
  static constexpr int kWidth = 240, kHeight = 80;
  void SetUp() override {
    TextDcTest::SetUp();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    // A negative height makes the rows run from the top down, so that Pixel can index with y *
    // kWidth. At 32 bits per pixel the rows have no padding.
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap_, nullptr);
    pixels_ = static_cast<uint32_t*>(bits);
    old_bitmap_ = SelectObject(dc_, bitmap_);
    // InkBox takes white as the background, so the bitmap must be white before anything is drawn.
    PatBlt(dc_, 0, 0, kWidth, kHeight, WHITENESS);
  }
  void TearDown() override {
    // The old bitmap goes back first, because a bitmap should not be deleted while a DC holds it.
    // The base TearDown comes last since it deletes the DC.
    SelectObject(dc_, old_bitmap_);
    DeleteObject(bitmap_);
    TextDcTest::TearDown();
  }
  // The mask drops the top byte, which carries no colour.
  uint32_t Pixel(int x, int y) { return pixels_[y * kWidth + x] & 0xFFFFFF; }
  // The box of pixels that are not white; empty (right < left) when there are none.
  RECT InkBox() {
    // GDI may hold back drawing calls, so they are flushed before the bitmap memory is read
    // directly.
    GdiFlush();
    RECT box{kWidth, kHeight, -1, -1};
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (Pixel(x, y) == 0xFFFFFF) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        // Right and bottom are exclusive: a single dark pixel at (10, 10) gives the box 10, 10,
        // 11, 11.
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
    return box;
  }
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  uint32_t* pixels_ = nullptr;
};

TEST_F(TextOutputTest, TextLandsInsideItsCellAtTheReferencePoint) {
  Select(Font(u"Arial", -24));
  SetBkMode(dc_, TRANSPARENT);
  ASSERT_TRUE(TextOutW(dc_, 20, 10, u"Hello", 5));
  const RECT ink = InkBox();
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"Hello", 5, &size));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.left, 24);                 // H starts near the origin
  EXPECT_LE(ink.right, 20 + size.cx + 1);
  EXPECT_GT(ink.right, 20 + size.cx - 4);
  // Capitals begin below the internal leading, which is counted from the cell's top at y = 10.
  EXPECT_GE(ink.top, 10 + tm.tmInternalLeading - 1);
  EXPECT_LE(ink.bottom, 10 + tm.tmAscent + 1);  // no descenders in "Hello"
}

TEST_F(TextOutputTest, AlignmentMovesTheTextAroundTheReferencePoint) {
  Select(Font(u"Arial", -24));
  SetBkMode(dc_, TRANSPARENT);
  // The point (200, 50) now marks the right end of the text and its baseline. "Hello" has no
  // descenders, so its ink ends at about y = 50.
  SetTextAlign(dc_, TA_RIGHT | TA_BASELINE);
  ASSERT_TRUE(TextOutW(dc_, 200, 50, u"Hello", 5));
  const RECT ink = InkBox();
  EXPECT_LE(ink.right, 201);
  EXPECT_GT(ink.right, 195);
  EXPECT_LE(ink.bottom, 51);
  EXPECT_GT(ink.bottom, 46);
}

TEST_F(TextOutputTest, OpaqueRectangleIsFilledAndClippingHoldsTheText) {
  Select(Font(u"Arial", -40));
  SetBkColor(dc_, RGB(255, 0, 0));
  const RECT rect{10, 10, 60, 40};
  // Six letters at this size are far wider than the 50-pixel rectangle. Ink that matches the
  // rectangle exactly shows both the fill reaching its edges and the text being cut there.
  ASSERT_TRUE(ExtTextOutW(dc_, 10, 10, ETO_OPAQUE | ETO_CLIPPED, &rect, u"WWWWWW", 6, nullptr));
  GdiFlush();
  const RECT ink = InkBox();
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 10);
  EXPECT_EQ(ink.right, 60);
  EXPECT_EQ(ink.bottom, 40);
  // Red above the glyphs, in the internal leading (BGRA in memory: red is 0xFF0000).
  EXPECT_EQ(Pixel(11, 11), 0xFF0000u);
}

TEST_F(TextOutputTest, AdvancesPlaceEachCharacter) {
  Select(Font(u"Arial", -24));
  SetBkMode(dc_, TRANSPARENT);
  // The given advances replace the font's own, so the second letter starts at 10 + 100 = 110.
  const INT dx[2] = {100, 10};
  ASSERT_TRUE(ExtTextOutW(dc_, 10, 10, 0, nullptr, u"II", 2, dx));
  const RECT ink = InkBox();
  EXPECT_GE(ink.right, 110);  // the second I stands 100 pixels after the first
  EXPECT_LT(ink.right, 120);
  // With TA_UPDATECP the call's own x and y are ignored and the text starts at the current
  // position. That point then moves by both advances, 100 + 10.
  SetTextAlign(dc_, TA_UPDATECP);
  MoveToEx(dc_, 5, 40, nullptr);
  ASSERT_TRUE(ExtTextOutW(dc_, 0, 0, 0, nullptr, u"II", 2, dx));
  POINT cp{};
  GetCurrentPositionEx(dc_, &cp);
  EXPECT_EQ(cp.x, 5 + 110);
}

}  // namespace

namespace {

TEST_F(TextOutputTest, DrawTextWrapsWordsAndMeasuresWithCalcRect) {
  Select(Font(u"Arial", -16));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
  // The width of 60 is the wrapping limit. DT_CALCRECT draws nothing and writes the measured size
  // back into the rectangle.
  RECT rect{0, 0, 60, 0};
  const int height = DrawTextW(dc_, u"one two three four", -1, &rect, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GT(height, tm.tmHeight);  // wrapped onto more than one line
  EXPECT_EQ(height % tm.tmHeight, 0);
  EXPECT_LE(rect.right, 60);
  RECT single{0, 0, 1000, 0};
  EXPECT_EQ(DrawTextW(dc_, u"&Save", -1, &single, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
  SIZE save{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"Save", 4, &save));
  EXPECT_EQ(single.right, save.cx);  // the prefix mark is not shown
  RECT box{10, 10, 200, 70};
  SetBkMode(dc_, TRANSPARENT);
  // The middle of the box is x = (10 + 200) / 2 = 105 and y = 40, and the limits below bracket it.
  EXPECT_GT(DrawTextW(dc_, u"Centre", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER), 0);
  const RECT ink = InkBox();
  EXPECT_GT(ink.left, 60);
  EXPECT_LT(ink.right, 150);
  EXPECT_GT(ink.top, 25);
}

}  // namespace
