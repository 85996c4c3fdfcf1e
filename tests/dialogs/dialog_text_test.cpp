// The dialogs' text helpers: text drawn opaque or transparent on a device context and at its
// baseline on SVG, measured in pixels or twips, and a described font's glyphs and metrics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/border_preview.h"
#include "dialogs/dialog_text.h"
#include "qdsvggen.h"
#include "qdwin/windows.h"
#include "support/utf8_text.h"

namespace {

// Checks the dialogs' text drawing, measuring, font queries and item invalidation against real GDI
// objects and an SVG document. Screen output goes to a small memory bitmap that is scanned pixel
// by pixel, so a test looks for exact colours and needs no stored picture. SVG output is closed
// into a string and searched for its elements. These two numbers size the bitmap and also bound
// the scan.
constexpr int kWidth = 120, kHeight = 30;

// Copies at most 31 characters, so the last element of lfFaceName stays zero and ends the name
// whatever its length. A negative height asks for a character height, a positive one for a cell
// height.
LOGFONTW Described(const char16_t* face, int height) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  for (int i = 0; face[i] != 0 && i < 31; ++i) font.lfFaceName[i] = face[i];
  return font;
}

class Bitmap {
 public:
  Bitmap() {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    // Made from the screen's context, not from dc_: a new memory context holds a monochrome
    // bitmap, and one made compatible with it could not show the colours being counted.
    bitmap_ = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    // White at the start, so a red or green pixel found later can only come from the drawing under
    // test.
    HBRUSH white = CreateSolidBrush(0xFFFFFF);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc_, &all, white);
    DeleteObject(white);
  }
  ~Bitmap() {
    // The first bitmap goes back before the deletions, because GDI does not delete a bitmap that
    // is still selected into a context.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would release the same handles a second time.
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  HDC dc() const { return dc_; }
  // Counts exact matches only, so the blended edge pixels of smoothed glyphs are left out.
  int Count(COLORREF colour) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) n += GetPixel(dc_, x, y) == colour;
    }
    return n;
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

TEST(DialogText, AnOpaqueBackgroundFillsBehindTheTextAndATransparentOneLeavesIt) {
  const LOGFONTW font = Described(u"Arial", -16);
  for (const COLORREF background : {qd::kTransparentText, COLORREF{0x00FF00}}) {
    Bitmap target;
    SIZE size{};
    // COLORREF keeps red in the low byte: the text is red and the second background is green. The
    // -1 stands for the whole string, which the check below measures as 9 characters.
    qd::DrawDialogText(target.dc(), u"Wide text", -1, RECT{2, 2, kWidth, kHeight}, qd::kDrawScreen, 0x0000FF, background,
                       DT_LEFT | DT_SINGLELINE, nullptr, &font, nullptr, &size);
    EXPECT_GT(target.Count(0x0000FF), 0) << "the text in its colour";
    if (background == qd::kTransparentText) {
      EXPECT_EQ(target.Count(0x00FF00), 0);
    } else {
      EXPECT_GT(target.Count(0x00FF00), 20) << "filled behind the glyphs";
    }
    SIZE measured{};
    // Measures independently with the same description; the font is deselected before it is
    // deleted.
    HFONT made = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(target.dc(), made);
    GetTextExtentPoint32W(target.dc(), u"Wide text", 9, &measured);
    SelectObject(target.dc(), old);
    DeleteObject(made);
    EXPECT_EQ(size.cx, measured.cx);
    EXPECT_EQ(size.cy, measured.cy);
    // OPAQUE is a new context's default, so the transparent pass must have put it back.
    EXPECT_EQ(GetBkMode(target.dc()), OPAQUE) << "the context's state comes back";
  }
}

TEST(DialogText, OnSvgTheTextIsWrittenAtItsBaseline) {
  RECT box{0, 0, 2000, 500};
  HSVGDOC document = SVG_Create(&box);
  ASSERT_NE(document, nullptr);
  SIZE size{};
  qd::DrawDialogText(qd::OutputContext(document), u"Caption", -1, RECT{0, 0, 100, 20}, qd::kDrawSvg, 0x000000,
                     0xFFFFFF, DT_LEFT, nullptr, nullptr, nullptr, &size);
  // Closed twice: once without a buffer to learn the length, then into length + 1 elements to
  // leave room for the terminator.
  const INT length = SVG_Close(document, nullptr, 0);
  ASSERT_GT(length, 0);
  std::vector<WCHAR> text(static_cast<size_t>(length) + 1, 0);
  (void)SVG_Close(document, text.data(), length + 1);
  (void)SVG_Delete(document);
  const std::string svg = ToUtf8(std::u16string(text.data(), static_cast<size_t>(length)));
  EXPECT_NE(svg.find("Caption"), std::string::npos);
  EXPECT_NE(svg.find("<rect"), std::string::npos) << "the opaque background";
  EXPECT_GT(size.cx, 0);
}

TEST(DialogText, MeasuresInPixelsOrTwips) {
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SIZE pixels{}, twips{};
  ASSERT_TRUE(qd::MeasureDialogText(nullptr, u"Measure", -1, font, qd::kDrawScreen, &pixels));
  ASSERT_TRUE(qd::MeasureDialogText(nullptr, u"Measure", -1, font, qd::kDrawSvg, &twips));
  EXPECT_GT(pixels.cx, 0);
  // 15 twips to a pixel is 1440 / 96, the ratio at 96 dpi.
  EXPECT_EQ(twips.cx, pixels.cx * 15);
  EXPECT_EQ(twips.cy, pixels.cy * 15);
}

TEST(DialogText, ADescribedFontNamesTheGlyphsItHasAndItsMetrics) {
  const LOGFONTW font = Described(u"Arial", -20);
  // No terminator here, so the count of 3 must be passed along.
  const char16_t text[] = {u'A', 0x4E00, u'z'};
  WORD marked[3] = {}, plain[3] = {};
  EXPECT_EQ(qd::GetGlyphIndicesForFont(nullptr, font, text, 3, marked, GGI_MARK_NONEXISTING_GLYPHS), 3u);
  EXPECT_NE(marked[0], 0);
  // Both 0 and 0xFFFF have to be excluded, since either can stand for a missing glyph.
  EXPECT_NE(marked[0], 0xFFFF);
  EXPECT_EQ(marked[1], 0xFFFF) << "no ideograph in the face";
  EXPECT_NE(marked[2], marked[0]);
  EXPECT_EQ(qd::GetGlyphIndicesForFont(nullptr, font, text, 3, plain, 0), 3u);
  EXPECT_EQ(plain[1], 0) << "unmarked: glyph 0";
  TEXTMETRICW metrics{};
  ASSERT_TRUE(qd::GetFontMetricsForWindow(nullptr, font, &metrics));
  // Cell height less internal leading is the character height that the -20 asked for.
  EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 20) << "a character height of 20";
}

TEST(DialogText, InvalidatingAnItemMarksItsAreaForPainting) {
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  HWND child = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent,
                               reinterpret_cast<HMENU>(71), nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  UpdateWindow(parent);
  // Clears what creation left pending; otherwise GetUpdateRect would succeed without the call
  // being tested.
  ValidateRect(parent, nullptr);
  ValidateRect(child, nullptr);
  qd::InvalidateDialogItem(parent, 71);
  RECT area{};
  ASSERT_TRUE(GetUpdateRect(parent, &area, FALSE));
  EXPECT_EQ(area.left, 10);
  EXPECT_EQ(area.top, 10);
  // In the parent's client coordinates: 10 + 50 = 60 across and 10 + 20 = 30 down.
  EXPECT_EQ(area.right, 60);
  EXPECT_EQ(area.bottom, 30);
  EXPECT_TRUE(GetUpdateRect(child, &area, FALSE));
  qd::InvalidateDialogItem(parent, 99);  // no such item: nothing
  DestroyWindow(parent);
}

}  // namespace
