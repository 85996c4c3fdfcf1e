/*
 * A select creates a GDI object, puts it into the DC and returns the one it displaced; the restore
 * swaps that one back in and deletes what comes out. For an SVG target the same calls set document
 * state and return null.
 */
#include "render/draw_pens_brushes.h"

#include "qdwin/gdi.h"

namespace qd {
namespace {

// A COLORREF keeps red in its lowest byte: 0xC08040 has red 0x40, green 0x80 and blue 0xC0.
BYTE Red(COLORREF colour) { return static_cast<BYTE>(colour & 0xFF); }
BYTE Green(COLORREF colour) { return static_cast<BYTE>((colour >> 8) & 0xFF); }
BYTE Blue(COLORREF colour) { return static_cast<BYTE>((colour >> 16) & 0xFF); }

// Selects a freshly made object; when selecting fails the object is deleted at once, so a
// failed select leaks nothing and answers null.
HGDIOBJ SelectCreated(HDC dc, HGDIOBJ created) {
  if (!created) return nullptr;
  HGDIOBJ previous = SelectObject(dc, created);
  if (!previous) DeleteObject(created);
  return previous;
}

void SelectBackAndDelete(HDC dc, HGDIOBJ previous) {
  // Null means the select failed and has already cleaned up, so there is nothing to undo.
  if (!previous) return;
  // The order matters: GDI won't properly delete a brush or pen that is still selected in a DC.
  HGDIOBJ replaced = SelectObject(dc, previous);
  if (replaced) DeleteObject(replaced);
}

}  // namespace

BOOL SetSvgFill(HSVGDOC document, COLORREF colour, BYTE alpha) {
  return SVG_SetFill(document, alpha, Red(colour), Green(colour), Blue(colour));
}

HBRUSH Draw_SelectBrush(OutputContext context, COLORREF colour, uint32_t target) {
  if (IsSvgTarget(target)) {
    (void)SetSvgFill(context.svg(), colour, 255);
    return nullptr;
  }
  return static_cast<HBRUSH>(SelectCreated(context.dc(), CreateSolidBrush(colour)));
}

void Draw_RestoreBrush(OutputContext context, HBRUSH previous, uint32_t target) {
  if (IsSvgTarget(target)) return;
  SelectBackAndDelete(context.dc(), previous);
}

HPEN Draw_SelectPen(OutputContext context, COLORREF colour, int32_t width, uint32_t target) {
  if (IsSvgTarget(target)) {
    (void)SVG_SetStroke(context.svg(), 255, Red(colour), Green(colour), Blue(colour), width);
    return nullptr;
  }
  return static_cast<HPEN>(SelectCreated(context.dc(), CreatePen(PS_SOLID, 0, colour)));
}

void Draw_RestorePen(OutputContext context, HPEN previous, uint32_t target) {
  if (IsSvgTarget(target)) {
    (void)SVG_ClearStroke(context.svg());
    return;
  }
  SelectBackAndDelete(context.dc(), previous);
}

}  // namespace qd
