// Measuring with the selected font: GetTextExtentPoint32W, GetTextExtentExPointW,
// GetCharWidth32W and GetCharABCWidthsW. Widths are summed in device pixels (each character
// rounded on its own, see sized_font.h) and each cumulative sum is converted to logical
// units once, so a cumulative extent never drifts from the total.
#include <algorithm>

#include "qdwin/gdi.h"
#include "text/selected_font.h"
#include "text/text_run.h"

using namespace qdwin::text;

namespace {

// One left-to-right pass serves both extent calls. The running total stays in device pixels and is
// converted afresh at each character, and nothing is written to the outputs when the arguments or
// the DC are refused. A null text is accepted with a count of 0, which gives width 0 and the
// font's height.
BOOL MeasureText(HDC dc, LPCWSTR text, int count, int max_extent, LPINT fit, LPINT partial, LPSIZE size) {
  if (count < 0 || (text == nullptr && count > 0)) return FALSE;
  SelectedFont sel;
  if (!GetSelectedFont(dc, &sel)) return FALSE;
  const int extra = sel.DeviceX(sel.dc->state.char_extra);
  int64_t device_total = 0;
  int fitted = 0;
  for (int i = 0; i < count;) {
    const int units = CodeUnitsAt(text, count, i);
    // The extra spacing is added once per character, so a surrogate pair gets it once, not twice.
    device_total += sel.sized->CharAdvance(CodepointAt(text, count, i)) + extra;
    const int logical = sel.LogicalX(device_total);
    for (int k = 0; k < units; ++k) {
      // Both halves of a surrogate pair receive the same extent, so partial has one entry per code
      // unit, and the pair fits or fails as a whole.
      if (partial != nullptr) partial[i + k] = logical;
      // A negative max_extent means no limit. The loop runs on after the limit is passed, because
      // partial and size cover the whole text.
      if (max_extent < 0 || logical <= max_extent) fitted = i + k + 1;
    }
    i += units;
  }
  if (fit != nullptr) *fit = fitted;
  if (size != nullptr) {
    size->cx = sel.LogicalX(device_total);
    size->cy = sel.LogicalY(sel.sized->Metrics().height);
  }
  return TRUE;
}

}  // namespace

QDWIN_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
  if (size == nullptr) return FALSE;
  return MeasureText(dc, text, count, -1, nullptr, nullptr, size);
}

QDWIN_API BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int max_extent, LPINT fit,
                                     LPINT partial_extents, LPSIZE size) {
  // Without fit there is nowhere to report a limit, so max_extent is ignored.
  return MeasureText(dc, text, count, fit != nullptr ? max_extent : -1, fit, partial_extents, size);
}

QDWIN_API BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths) {
  if (widths == nullptr || last < first || last > 0x10FFFF) return FALSE;
  SelectedFont sel;
  if (!GetSelectedFont(dc, &sel)) return FALSE;
  // The 0x10FFFF bound above also lets this loop end: with last at the top of UINT, c would wrap
  // to 0 and never exceed it.
  for (UINT c = first; c <= last; ++c) widths[c - first] = sel.LogicalX(sel.sized->CharAdvance(c));
  return TRUE;
}

QDWIN_API DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, LPWORD indices, DWORD flags) {
  if (text == nullptr || indices == nullptr || count < 0) return GDI_ERROR;
  SelectedFont sel;
  if (!GetSelectedFont(dc, &sel)) return GDI_ERROR;
  const WORD missing = (flags & GGI_MARK_NONEXISTING_GLYPHS) != 0 ? 0xFFFF : 0;
  // Looks up each code unit on its own, so the halves of a surrogate pair are not joined here.
  for (int i = 0; i < count; ++i) {
    const uint32_t glyph = sel.sized->File().GlyphOf(text[i]);
    // 0xFFFF is kept free as the marker, so a glyph number that high counts as missing too.
    indices[i] = glyph == 0 || glyph > 0xFFFE ? missing : static_cast<WORD>(glyph);
  }
  return static_cast<DWORD>(count);
}

QDWIN_API BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, LPABC widths) {
  if (widths == nullptr || last < first || last > 0x10FFFF) return FALSE;
  SelectedFont sel;
  if (!GetSelectedFont(dc, &sel)) return FALSE;
  const SizedFont& sized = *sel.sized;
  if (sized.File().IsBitmap()) return FALSE;  // outline fonts only, as on Windows
  for (UINT c = first; c <= last; ++c) {
    const uint32_t glyph = sized.File().GlyphOf(c);
    hb_glyph_extents_t extents{};
    hb_font_get_glyph_extents(sized.File().HbFont(), glyph, &extents);
    const int advance = sized.GlyphAdvance(glyph);
    const int a = sized.ScaleX(extents.x_bearing);
    // abcB is unsigned, so a negative width is held at 0 before the conversion.
    const int b = std::max(0, sized.ScaleX(extents.width));
    ABC& abc = widths[c - first];
    abc.abcA = sel.LogicalX(a);
    abc.abcB = static_cast<UINT>(sel.LogicalX(b));
    // C is the remainder after A and B were rounded, so the three add up exactly to the logical
    // advance: an advance of 10 with A 1 and B 8 leaves C 1. It is negative where the ink passes
    // the advance.
    abc.abcC = sel.LogicalX(advance) - abc.abcA - static_cast<int>(abc.abcB);
  }
  return TRUE;
}
