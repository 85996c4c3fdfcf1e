/*
 * Draws and measures text with a font that is selected for one call and put back afterwards. On a
 * device context DrawTextW does the layout; for an SVG document the text is measured on the
 * screen's context, placed in pixels and only then mapped to the document's units. Two scope
 * classes hold the context and the font, and the context must be declared first, so that the font
 * is deselected before the context is released.
 */
#include "dialogs/dialog_text.h"

#include <cstdlib>
#include <string>

#include "render/device_mapping.h"
#include "render/draw_fills.h"
#include "render/draw_pens_brushes.h"
#include "render/draw_shapes.h"

namespace qd {
namespace {

// At 96 pixels and 1440 twips to the inch.
constexpr int kTwipsPerPixel = 15;

// A negative length means that the text is zero-terminated; null counts as empty whatever the
// length says.
int Length(const WCHAR* text, int length) {
  if (text == nullptr) return 0;
  if (length >= 0) return length;
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// A font selected into a context for one call, made from the description when there is one.
class ScopedFont {
 public:
  ScopedFont(HDC dc, HFONT font, const LOGFONTW* description) : dc_(dc) {
    // A description wins over a given font. Only the font made here is kept in made_, so the
    // destructor never deletes one that belongs to the caller.
    if (description != nullptr) font = made_ = CreateFontIndirectW(description);
    if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    font_ = font;
    old_ = SelectObject(dc_, font);
  }
  ~ScopedFont() {
    // The old font goes back first, because a font should not be deleted while it is selected into
    // a context.
    SelectObject(dc_, old_);
    if (made_ != nullptr) DeleteObject(made_);
  }
  ScopedFont(const ScopedFont&) = delete;
  ScopedFont& operator=(const ScopedFont&) = delete;
  HFONT font() const { return font_; }

 private:
  HDC dc_;
  HFONT made_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// The window's device context for the length of a call.
class WindowDC {
 public:
  // A null window gives the context of the whole screen, which the SVG path relies on for
  // measuring.
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDC() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

void DrawOnSvg(HSVGDOC document, const WCHAR* text, int n, RECT r, COLORREF colour, COLORREF background, UINT format,
               HFONT font, const LOGFONTW* description, const OutputDevice* device, SIZE* size) {
  WindowDC screen(nullptr);
  ScopedFont selected(screen.get(), font, description);
  SIZE extent{};
  GetTextExtentPoint32W(screen.get(), text, n, &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen.get(), &metrics);
  LOGFONTW logfont{};
  GetObjectW(selected.font(), sizeof(logfont), &logfont);
  int x = r.left;
  // Centring wins when both flags are set. A text 40 wide in a rectangle from 0 to 100 starts at
  // 30.
  if ((format & DT_CENTER) != 0) x = (r.left + r.right - static_cast<int>(extent.cx)) / 2;
  else if ((format & DT_RIGHT) != 0) x = r.right - static_cast<int>(extent.cx);
  int top = r.top;
  // Applied without DT_SINGLELINE, which DrawTextW would require for these flags, as text on SVG
  // is one line anyway.
  if ((format & DT_VCENTER) != 0) top = (r.top + r.bottom - static_cast<int>(metrics.tmHeight)) / 2;
  else if ((format & DT_BOTTOM) != 0) top = r.bottom - static_cast<int>(metrics.tmHeight);
  // Filled before the text is drawn, or it would cover it. The area is the text's own width and
  // line height, not the whole rectangle.
  if (background != kTransparentText) {
    const RECT behind{x, top, x + static_cast<int>(extent.cx), top + static_cast<int>(metrics.tmHeight)};
    Draw_FillRect(OutputContext(document), device, background, behind, kDrawSvg);
  }
  // SVG text hangs from its baseline, so the ascent is added to the top: top 10 and ascent 12 give
  // 22, before the mapping.
  const POINT baseline = MapPointToDevice(device, POINT{x, top + static_cast<int>(metrics.tmAscent)});
  // lfHeight is negative in fonts described by character height, while the document needs a
  // positive size.
  const int height = MapHeightToDevice(device, std::abs(static_cast<int>(logfont.lfHeight)));
  const std::u16string face(logfont.lfFaceName);
  (void)SVG_SetFont(document, face.c_str(), static_cast<INT>(face.size()), height, logfont.lfItalic != 0,
                    logfont.lfWeight >= FW_BOLD);
  (void)SetSvgFill(document, colour, 255);
  (void)SVG_DrawText(document, text, static_cast<INT>(n), baseline, nullptr, 100);
  if (size != nullptr) {
    size->cx = MapHeightToDevice(device, static_cast<int>(extent.cx));
    size->cy = MapHeightToDevice(device, static_cast<int>(extent.cy));
  }
}

}  // namespace

void DrawDialogText(OutputContext target, const WCHAR* text, int length, RECT rectangle, uint32_t kind,
                    COLORREF colour, COLORREF background, UINT format, HFONT font, const LOGFONTW* description,
                    const OutputDevice* device, SIZE* size) {
  const int n = Length(text, length);
  // Set before the early return, so an empty text or a missing target reports 0 by 0 rather than
  // leaving the caller's value.
  if (size != nullptr) *size = SIZE{0, 0};
  if (n == 0 || target.handle() == nullptr) return;
  if (IsSvgTarget(kind)) {
    DrawOnSvg(target.svg(), text, n, rectangle, colour, background, format, font, description, device, size);
    return;
  }
  HDC dc = target.dc();
  ScopedFont selected(dc, font, description);
  const int old_mode = SetBkMode(dc, background == kTransparentText ? TRANSPARENT : OPAQUE);
  // For transparent text the current colour is set again. That changes nothing but still yields
  // the old value, so the restoring below is the same in both cases.
  const COLORREF old_background = SetBkColor(dc, background == kTransparentText ? GetBkColor(dc) : background);
  const COLORREF old_colour = SetTextColor(dc, colour);
  DrawTextW(dc, text, n, &rectangle, format);
  // Measured while the font is still selected. This is the text's extent on one line, even when
  // DrawTextW has wrapped it.
  if (size != nullptr) GetTextExtentPoint32W(dc, text, n, size);
  SetTextColor(dc, old_colour);
  SetBkColor(dc, old_background);
  SetBkMode(dc, old_mode);
}

BOOL MeasureDialogText(HWND window, const WCHAR* text, int length, HFONT font, uint32_t kind, SIZE* size) {
  if (size == nullptr) return FALSE;
  *size = SIZE{0, 0};
  WindowDC dc(window);
  if (dc.get() == nullptr) return FALSE;
  // A null font measures with the default GUI font, the same choice as in drawing, so both agree.
  ScopedFont selected(dc.get(), font, nullptr);
  if (GetTextExtentPoint32W(dc.get(), text, Length(text, length), size) == FALSE) return FALSE;
  if (IsSvgTarget(kind)) {
    // A text of 40 by 13 pixels is reported as 600 by 195 twips.
    size->cx *= kTwipsPerPixel;
    size->cy *= kTwipsPerPixel;
  }
  return TRUE;
}

DWORD GetGlyphIndicesForFont(HWND window, const LOGFONTW& description, const WCHAR* text, int count, WORD* indices,
                             DWORD flags) {
  WindowDC dc(window);
  // The same value that GetGlyphIndicesW gives on failure, so callers need one test only.
  if (dc.get() == nullptr) return GDI_ERROR;
  ScopedFont selected(dc.get(), nullptr, &description);
  return GetGlyphIndicesW(dc.get(), text, count, indices, flags);
}

BOOL GetFontMetricsForWindow(HWND window, const LOGFONTW& description, TEXTMETRICW* metrics) {
  if (metrics == nullptr) return FALSE;
  WindowDC dc(window);
  if (dc.get() == nullptr) return FALSE;
  // The metrics are those of the font Windows actually selects for the description on this
  // context, in its units.
  ScopedFont selected(dc.get(), nullptr, &description);
  return GetTextMetricsW(dc.get(), metrics);
}

}  // namespace qd
