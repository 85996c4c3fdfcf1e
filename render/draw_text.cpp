/*
 * Draws one run of text through GDI's ExtTextOutW or the SVG module. Draw_TextRun maps the point,
 * clip and advances to the device once, then picks the road by target, so the two drawing helpers
 * receive finished coordinates and must not map them again. The font size is settled inside each
 * road: both apply the size percentage, and only the GDI road also applies the device ratios,
 * through a temporary font.
 */
#include "render/draw_text.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "layout/caps_measuring.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "render/device_mapping.h"
#include "render/draw_pens_brushes.h"
#include "render/glyph_outlines.h"
#include "store/font_table.h"

namespace qd {
namespace {

constexpr LONG kBoldWeight = 700;

// The advances mapped with the horizontal ratio, when a ratio other than 1:1 asks for it.
// Null when none are needed or they cannot be allocated (the text is then drawn without).
std::unique_ptr<INT[]> MapAdvances(const OutputDevice* device, const TextRun& run) {
  if (!run.advances || !ScalesHorizontally(device) || run.count <= 0) return nullptr;
  // The array starts zeroed and has one element more than the run has characters. The count was
  // tested above, so the cast cannot turn a negative into a huge size.
  std::unique_ptr<INT[]> mapped(new (std::nothrow) INT[static_cast<size_t>(run.count) + 1]());
  if (!mapped) return nullptr;
  for (int i = 0; i < run.count; ++i) mapped[i] = MapWidthToDevice(device, run.advances[i]);
  return mapped;
}

BOOL DrawOnSvg(HSVGDOC document, const TextRun& run, POINT at, const int32_t* advances) {
  if (run.outline) {
    return DrawTextAsOutlines(document, run.measuring_dc, run.text, run.count, advances, at.x, at.y, run.colour,
                              run.alignment, run.font_id, run.size_percent);
  }
  LOGFONTW font{};
  uint16_t entry_size = 100;
  uint16_t entry_width = 100;
  (void)GetFontDescription(run.font_id, &font, &entry_size, &entry_width);
  // The two percentages multiply: a height of -200 with an entry size of 50 gives -100, and a run
  // size of 60 then gives -60. LOGFONTW heights may be negative, hence the absolute value handed
  // to SVG.
  int32_t height = MulDiv(font.lfHeight, entry_size, 100);
  if (ScalesBySizePercent(run.size_percent)) height = MulDiv(height, run.size_percent, 100);
  // Bounded by the array as well as by the terminator, so a name that fills the whole field is
  // still measured correctly.
  int face_length = 0;
  while (face_length < LF_FACESIZE && font.lfFaceName[face_length]) ++face_length;
  (void)SVG_SetFont(document, font.lfFaceName, face_length, std::abs(height), font.lfItalic != 0,
                    font.lfWeight == kBoldWeight);
  (void)SetSvgFill(document, run.colour, 255);
  SVG_TEXTOPTIONS options{};
  options.role = run.role;
  (void)SVG_DrawTextEx(document, run.text, run.count, at, advances, entry_width, &options);
  return TRUE;
}

// The font to select: a scaled copy when the size percentage or the device ratio asks for
// one (the caller deletes it), else null and the table's own handle is used.
HFONT ScaledCopy(HFONT table_font, const OutputDevice* device, const TextRun& run) {
  const bool by_percent = ScalesBySizePercent(run.size_percent);
  const bool by_ratio = ScalesHorizontally(device);
  if (!by_percent && !by_ratio) return nullptr;
  if (!by_ratio) return ScaleFontByPercent(table_font, run.size_percent, nullptr, nullptr);
  const int32_t numerators[2] = {device->numerator_x, device->numerator_y};
  const int32_t denominators[2] = {device->denominator_x, device->denominator_y};
  // 100 is the neutral percentage when only the device ratio asks for a copy.
  return ScaleFontByPercent(table_font, by_percent ? run.size_percent : 100, numerators, denominators);
}

BOOL DrawOnGdi(HDC dc, const OutputDevice* device, const TextRun& run, POINT at, const RECT* clip,
               const int32_t* advances) {
  HFONT table_font = GetFontHandle(run.font_id);
  const COLORREF old_colour = SetTextColor(dc, run.colour);
  const UINT old_alignment = SetTextAlign(dc, run.alignment);
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  HFONT scaled = ScaledCopy(table_font, device, run);
  // Without a copy the font table's own handle is selected; it stays the table's and is not
  // deleted here.
  HGDIOBJ old_font = SelectObject(dc, scaled ? scaled : table_font);
  const BOOL result = ExtTextOutW(dc, at.x, at.y, run.options, clip, run.text, static_cast<UINT>(run.count),
                                  advances);
  SetTextColor(dc, old_colour);
  SetTextAlign(dc, old_alignment);
  SetBkMode(dc, old_mode);
  // The old font goes back first, because a font should not be deleted while it is selected into a
  // DC.
  if (old_font) SelectObject(dc, old_font);
  if (scaled) DeleteObject(scaled);
  return result;
}

}  // namespace

BOOL Draw_TextRun(OutputContext context, const OutputDevice* device, const TextRun& run, uint32_t target) {
  const POINT at = MapPointToDevice(device, POINT{run.x, run.y});
  RECT clip_copy{};
  const RECT* clip = run.clip;
  if (clip && device) {
    clip_copy = MapRectToDevice(device, *clip);
    clip = &clip_copy;
  }
  std::unique_ptr<INT[]> mapped = MapAdvances(device, run);
  const int32_t* advances = mapped ? mapped.get() : run.advances;
  // A failed mapping must not fall back to the run's own advances: they are in unmapped units and
  // would space the characters wrongly.
  if (run.advances && ScalesHorizontally(device) && !mapped) advances = nullptr;
  if (IsSvgTarget(target)) return DrawOnSvg(context.svg(), run, at, advances);
  return DrawOnGdi(context.dc(), device, run, at, clip, advances);
}

int32_t DeviceToLogicalWidth(HDC dc, int32_t width) {
  // Subtracting the mapped zero point cancels the DC's origins, leaving a pure length. It is
  // negative where the mapping reverses the axis.
  POINT points[2] = {{0, 0}, {width, 0}};
  DPtoLP(dc, points, 2);
  return points[1].x - points[0].x;
}

int32_t DeviceToLogicalHeight(HDC dc, int32_t height) {
  POINT points[2] = {{0, 0}, {0, height}};
  DPtoLP(dc, points, 2);
  return points[1].y - points[0].y;
}

}  // namespace qd
