/*
 * Draws a run of text into an SVG document as glyph paths. DrawTextAsOutlines selects the font
 * into the measuring DC, opens a character block and, for each character it shows, either refers
 * to an earlier equal one or has DrawGlyphOutline write a path. The GDI outline buffer passes
 * through ReadPolygons, which collects points in twips with their path types. The font must be
 * selected before metrics and outlines are read, because both come from the DC's current font.
 */
#include "render/glyph_outlines.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "store/font_table.h"

namespace qd {
namespace {

constexpr UINT kAlignBaseline = 24;

// The two vectors run in parallel: types[i] tells how points[i] is reached, so they must grow
// together.
struct OutlinePoints {
  std::vector<POINT> points;
  std::vector<BYTE> types;
};

// GDI measures y upwards from the baseline, the page downwards, hence the subtraction. At 96 dpi a
// point 8 pixels up lands 8 * 1440 / 96 = 120 twips above y0 + ascent.
POINT ConvertPoint(const POINTFX& p, int32_t x0, int32_t y0, int32_t ascent, int dpi_x, int dpi_y) {
  const int32_t vx = RoundFixed(p.x.value, p.x.fract);
  const int32_t vy = RoundFixed(p.y.value, p.y.fract);
  return POINT{x0 + MulDiv(vx, 1440, dpi_x), (y0 + ascent) - MulDiv(vy, 1440, dpi_y)};
}

// Walks the polygons of a GGO_BEZIER buffer; false when a header or curve runs past the end.
bool ReadPolygons(const BYTE* data, DWORD size, int32_t x, int32_t y, int32_t ascent, int dpi_x, int dpi_y,
                  OutlinePoints* out) {
  DWORD at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= size) {
    TTPOLYGONHEADER header;
    std::memcpy(&header, data + at, sizeof header);
    // cb covers the header and its curves. Refusing a smaller value also guarantees that the outer
    // loop advances.
    if (header.cb < sizeof header || at + header.cb > size) return false;
    out->points.push_back(ConvertPoint(header.pfxStart, x, y, ascent, dpi_x, dpi_y));
    out->types.push_back(SVG_PATH_MOVETO);
    DWORD curve_at = at + sizeof header;
    while (curve_at + 4 <= at + header.cb) {
      WORD type = 0, count = 0;
      std::memcpy(&type, data + curve_at, 2);
      std::memcpy(&count, data + curve_at + 2, 2);
      const DWORD bytes = 4 + static_cast<DWORD>(count) * sizeof(POINTFX);
      if (curve_at + bytes > at + header.cb) return false;
      for (WORD i = 0; i < count; ++i) {
        POINTFX p;
        std::memcpy(&p, data + curve_at + 4 + i * sizeof(POINTFX), sizeof p);
        out->points.push_back(ConvertPoint(p, x, y, ascent, dpi_x, dpi_y));
        out->types.push_back(type == TT_PRIM_CSPLINE ? SVG_PATH_BEZIERTO : SVG_PATH_LINETO);
      }
      curve_at += bytes;
    }
    // Closing is a flag on the last point, not a point of its own; the move-to pushed above
    // ensures there is one.
    out->types.back() |= SVG_PATH_CLOSE;
    at += header.cb;
  }
  return true;
}

// At 100 percent the font table's own handle is returned and *made stays false, so the caller must
// not delete it. Otherwise both percentages apply in turn: height -200 at own size 50 and 150
// percent gives -100, then -150.
HFONT MakeFont(int16_t font_id, uint16_t size_percent, bool* made) {
  *made = false;
  if (size_percent == 100) return GetFontHandle(font_id);
  LOGFONTW font{};
  uint16_t own_size = 100, own_width = 100;
  if (!GetFontDescription(font_id, &font, &own_size, &own_width)) return nullptr;
  font.lfHeight = MulDiv(MulDiv(font.lfHeight, own_size, 100), size_percent, 100);
  font.lfWidth = MulDiv(MulDiv(font.lfWidth, own_size, 100), size_percent, 100);
  *made = true;
  return CreateFontIndirectW(&font);
}

}  // namespace

int32_t RoundFixed(int16_t integer, uint16_t fraction) {
  const double value = integer + fraction / 65536.0;
  return static_cast<int32_t>(std::lround(value));
}

int DrawGlyphOutline(HSVGDOC document, HDC dc, WCHAR character, int32_t x, int32_t y, int32_t ascent) {
  const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS metrics{};
  // The call without a buffer asks for the size; a space has no outline and gives 0.
  const DWORD size = GetGlyphOutlineW(dc, character, GGO_BEZIER, &metrics, 0, nullptr, &identity);
  if (size == GDI_ERROR || size == 0) return 0;
  std::vector<BYTE> data(size, 0);
  if (GetGlyphOutlineW(dc, character, GGO_BEZIER, &metrics, size, data.data(), &identity) == GDI_ERROR) return 0;
  OutlinePoints outline;
  if (!ReadPolygons(data.data(), size, x, y, ascent, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY),
                    &outline) ||
      outline.points.empty()) {
    return 0;
  }
  const int count = static_cast<int>(outline.points.size());
  (void)SVG_DrawPath(document, outline.points.data(), outline.types.data(), count);
  return count;
}

BOOL DrawTextAsOutlines(HSVGDOC document, HDC measuring_dc, const WCHAR* text, int count, const int32_t* advances,
                        int32_t x, int32_t y, COLORREF colour, UINT alignment, int16_t font_id,
                        uint16_t size_percent) {
  bool made = false;
  HFONT font = MakeFont(font_id, size_percent, &made);
  HGDIOBJ old = font && measuring_dc ? SelectObject(measuring_dc, font) : nullptr;
  TEXTMETRICW metrics{};
  if (measuring_dc) (void)GetTextMetricsW(measuring_dc, &metrics);
  (void)SVG_SetFill(document, 255, GetRValue(colour), GetGValue(colour), GetBValue(colour));
  (void)SVG_BeginCharacterBlock(document);
  // For baseline alignment y is the baseline. It moves up to the cell's top here because
  // DrawGlyphOutline adds the ascent again.
  if (alignment == kAlignBaseline) y -= metrics.tmAscent;
  // Without advances the later positions are unknown, so at most one character is drawn.
  const int shown = advances ? count : std::min(count, 1);
  for (int i = 0; i < shown; ++i) {
    int earlier = -1;
    for (int k = i - 1; k >= 0 && advances; --k) {
      if (text[k] == text[i]) {
        earlier = k;
        break;
      }
    }
    const POINT at{x, y};
    if (earlier >= 0) {
      (void)SVG_SetCharacterReference(document, earlier, at);
    } else {
      (void)SVG_BeginCharacter(document, at);
      (void)DrawGlyphOutline(document, measuring_dc, text[i], x, y, metrics.tmAscent);
      (void)SVG_EndCharacter(document);
    }
    if (advances) x += advances[i];
  }
  (void)SVG_EndCharacterBlock(document);
  // The old font goes back first: GDI does not delete a font still selected into a DC.
  if (old) SelectObject(measuring_dc, old);
  if (made && font) DeleteObject(font);
  return TRUE;
}

}  // namespace qd
