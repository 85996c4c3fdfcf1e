// The border preview: clicks select and set sides (a second click on a side of the current
// width removes it, Ctrl adds to the selection), bands are at least one pixel, and the title
// rule is drawn beside its text.
#include "dialog_test_support.h"
#include "dialogs/border_preview.h"
#include "qdsvggen.h"
#include "support/utf8_text.h"

namespace dialogtest {
namespace {

constexpr int kPreview = 71;
// Side of the square preview in pixels; the click points and the drawing rectangle are derived
// from it.
constexpr int kSize = 150;

// TRUE for WM_INITDIALOG lets the dialog manager set the focus; FALSE for the rest leaves those
// messages to its default handling.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// Holds a dialog with one owner-drawn control and the state that clicks and drawing work on. The
// tests call the preview functions directly instead of going through mouse or paint messages.
class BorderPreview : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    TemplateBuilder t(WS_POPUP, 200, 200, u"Preview");
    t.Item(kPreview, u"Static", SS_OWNERDRAW, 0, 0, 100, 100);
    dialog_ = CreateDialogIndirectParamW(nullptr, t.Get(), parent_, PlainProc, 0);
    ASSERT_NE(dialog_, nullptr);
    // Template sizes are dialog units, which depend on the font. Resizing in pixels makes the
    // fixed click coordinates valid.
    MoveWindow(GetDlgItem(dialog_, kPreview), 0, 0, kSize, kSize, FALSE);
    state_.window = GetDlgItem(dialog_, kPreview);
    state_.flags = qd::kPreviewTakesClicks;
    state_.current_width = 30;
    // All four outer sides start at the current width, so a first click on one removes it.
    for (int side = 0; side < 4; ++side) state_.widths[side] = 30;
    state_.current_colour = 0x0000FF;
    state_.background = 0x80000000;
  }
  void TearDown() override {
    // The dialog was created with the base fixture's parent window, so it goes before the base
    // cleans up.
    DestroyWindow(dialog_);
    DialogTest::TearDown();
  }
  // Passes 96 as the resolution. The result is 1 when the point hits a mark and 0 otherwise.
  int Click(POINT p, UINT keys = 0) { return qd::ClickBorderPreview(&state_, dialog_, keys, p, 96); }
  static constexpr POINT kTop{kSize / 2, 15};
  static constexpr POINT kBottom{kSize / 2, kSize - 15};
  HWND dialog_ = nullptr;
  qd::BorderPreviewState state_{};
};

TEST_F(BorderPreview, ASecondClickOnASideOfTheCurrentWidthRemovesItAndAThirdRestoresIt) {
  ASSERT_EQ(Click(kTop), 1);
  EXPECT_EQ(state_.widths[1], 0) << "it had the current width";
  EXPECT_NE(state_.flags & qd::PreviewSelected(1), 0u);
  // The side now has width 0, which is not the current width, so this click sets it again and
  // gives it the current colour.
  Click(kTop);
  EXPECT_EQ(state_.widths[1], 30);
  EXPECT_EQ(state_.colours[1], 0x0000FFu);
  EXPECT_EQ(Click(POINT{2, 2}), 0) << "outside the marks";
}

TEST_F(BorderPreview, CtrlAddsTheClickedSideToTheSelection) {
  Click(kTop, MK_CONTROL);
  Click(kBottom, MK_CONTROL);
  // The mask covers bits 17 to 22, so the comparison also proves that no other selection bit in
  // that range is set.
  EXPECT_EQ(state_.flags & (0x3Fu << 17), qd::PreviewSelected(1) | qd::PreviewSelected(3));
  Click(POINT{15, kSize / 2});
  EXPECT_EQ(state_.flags & (0x3Fu << 17), qd::PreviewSelected(0)) << "a plain click selects only the left side";
  // The right side already has the current width of 30, so without the undefined flag this click
  // would remove it instead of setting it.
  state_.flags |= qd::PreviewUndefined(2);
  Click(POINT{kSize - 15, kSize / 2});
  EXPECT_EQ(state_.flags & qd::PreviewUndefined(2), 0u) << "an undefined side clicked takes the current width";
  EXPECT_EQ(state_.widths[2], 30);
  EXPECT_EQ(Click(POINT{kSize / 2, kSize / 2}), 1);
  EXPECT_EQ(state_.flags & (0x3Fu << 17), qd::PreviewSelected(2)) << "a single cell ignores its inner area";
}

TEST_F(BorderPreview, AOneTwipSideIsAOnePixelBand) {
  // Only the top line gets a width again, so no other band can colour the pixels checked below.
  for (int16_t& width : state_.widths) width = 0;
  state_.widths[1] = 1;
  state_.colours[1] = 0x0000FF;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with it
  // would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kSize, kSize);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_STATIC;
  item.itemAction = ODA_DRAWENTIRE;
  item.hDC = dc;
  item.rcItem = RECT{0, 0, kSize, kSize};
  // One twip is a fifteenth of a pixel at 96 dpi and would vanish if it were simply rounded.
  qd::DrawBorderPreview(state_, item, 96);
  EXPECT_EQ(GetPixel(dc, 30, 23), 0x0000FFu) << "the top band";
  EXPECT_EQ(GetPixel(dc, 30, 24), GetSysColor(COLOR_WINDOW)) << "one pixel only";
  EXPECT_EQ(GetPixel(dc, 22, 15), 0xC0C0C0u) << "a corner mark";
  EXPECT_EQ(GetPixel(dc, 3, 23), GetSysColor(COLOR_WINDOW)) << "no arrows on an unselected side";
  state_.flags |= qd::PreviewSelected(1);
  qd::DrawBorderPreview(state_, item, 96);
  bool arrow = false;
  // Searches a few columns, so the test does not depend on the arrow's exact shape.
  for (int x = 2; x < 7; ++x) arrow = arrow || GetPixel(dc, x, 23) == 0x000000u;
  EXPECT_TRUE(arrow) << "a right arrow at the left end of the selected top line";
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(BorderPreview, APresetPictureIsStretchedByAWholeFactorOrNotDrawnAtAll) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 80);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.itemAction = ODA_DRAWENTIRE;
  item.hDC = dc;
  // 20 by 22 pixels in a 60-pixel button: factor 2, centred; the top line of the picture
  // is its second row.
  item.rcItem = RECT{0, 0, 60, 60};
  qd::DrawPicturePreset(dialog_, 208, item, true, 96);
  // Doubled, the picture is 40 by 44, which puts its corner at (10, 8). Its second row then covers
  // pixel rows 10 and 11, while row 9 still belongs to the white first row.
  const int left = (60 - 40) / 2, top = (60 - 44) / 2;
  EXPECT_EQ(GetPixel(dc, left + 20, top + 2), 0x000000u) << "the black top line, doubled";
  EXPECT_EQ(GetPixel(dc, left + 20, top + 1), 0xFFFFFFu);
  // COLORREF keeps blue in the high byte, so 0xFF0000 is blue.
  EXPECT_EQ(GetPixel(dc, 5, 30), 0xFF0000u) << "the selection frame";
  EXPECT_EQ(GetPixel(dc, 0, 30), GetSysColor(COLOR_WINDOWFRAME));
  // 30 pixels leave 14 inside the margins: the picture does not fit.
  item.rcItem = RECT{0, 0, 30, 30};
  qd::DrawPicturePreset(dialog_, 210, item, false, 96);
  // Leaves out the first and last row, where the button's frame may be.
  for (int y = 1; y < 29; ++y) EXPECT_EQ(GetPixel(dc, 15, y), GetSysColor(COLOR_WINDOW)) << y;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(BorderPreview, OnSvgAPresetPictureIsDrawnAsRunsOfItsPixels) {
  // Draws the preset into a new SVG document and returns its text. The document handle travels in
  // hDC, and itemAction carries the extra bit 0x80 that the GDI tests do not set.
  const auto draw = [this](int size_pixels) {
    RECT box{0, 0, 2000, 2000};
    HSVGDOC document = SVG_Create(&box);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE | 0x80;
    item.hDC = static_cast<HDC>(static_cast<void*>(document));
    // An SVG item is measured in twips, 15 to a pixel at 96 dpi, so 60 pixels become 900.
    item.rcItem = RECT{0, 0, size_pixels * 15, size_pixels * 15};
    qd::DrawPicturePreset(dialog_, 208, item, false, 96);
    // The first close only asks for the length; the second fills the buffer. A negative result
    // still leaves room for one terminating zero.
    const INT length = SVG_Close(document, nullptr, 0);
    std::vector<WCHAR> text(static_cast<size_t>(std::max(length, 0)) + 1, 0);
    (void)SVG_Close(document, text.data(), length + 1);
    (void)SVG_Delete(document);
    return ToUtf8(std::u16string(text.data()));
  };
  const std::string fits = draw(60);
  const std::string too_small = draw(30);
  // The black top line of the picture: 18 pixels doubled, 30 twips each.
  EXPECT_NE(fits.find("540"), std::string::npos) << fits.substr(0, 2000);
  // At 30 pixels the picture does not fit, so its long run must be missing here as well.
  EXPECT_EQ(too_small.find("540"), std::string::npos);
  EXPECT_GT(fits.size(), too_small.size() + 200) << "the runs of the picture";
}

}  // namespace
}  // namespace dialogtest
