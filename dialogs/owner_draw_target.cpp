/*
 * Draws one piece of dialog text in the control's own font, or in the stock GUI font when it has
 * none. On a device context DrawTextW does the layout; for an SVG document the font is measured on
 * a screen context and the baseline computed here, with DT_VCENTER the only format flag consulted.
 */
#include "dialogs/owner_draw_target.h"

#include "render/draw_pens_brushes.h"

namespace qd {

void OwnerDrawTarget::Text(HWND control, const std::u16string& text, RECT r, UINT format, COLORREF colour) const {
  if (text.empty()) return;
  HFONT font = control != nullptr ? reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)) : nullptr;
  if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (!Svg()) {
    HDC dc = context_.dc();
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    SelectObject(dc, old);
    return;
  }
  LOGFONTW logfont{};
  GetObjectW(font, sizeof(logfont), &logfont);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  const int height = Length(static_cast<int>(metrics.tmHeight));
  const int top = (format & DT_VCENTER) != 0 ? (r.top + r.bottom - height) / 2 : r.top;
  // At 96 dpi a font 16 high with ascent 13 gives 240 and 195 twips; centred in 0 to 600, its top
  // is 180 and its baseline 375.
  const POINT baseline{r.left, top + Length(static_cast<int>(metrics.tmAscent))};
  const std::u16string face(logfont.lfFaceName);
  (void)SVG_SetFont(context_.svg(), face.c_str(), static_cast<INT>(face.size()),
                    Length(std::abs(static_cast<int>(logfont.lfHeight))), logfont.lfItalic != 0,
                    logfont.lfWeight >= FW_BOLD);
  (void)SetSvgFill(context_.svg(), colour, 255);
  (void)SVG_DrawText(context_.svg(), text.c_str(), static_cast<INT>(text.size()), baseline, nullptr, 100);
}

}  // namespace qd
