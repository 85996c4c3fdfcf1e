// Caps and small-caps measuring.
#include "layout/caps_measuring.h"

#include <algorithm>
#include <vector>

#include "core/errors.h"
#include "qdwin/gdi.h"
#include "qdwin/gdi_text.h"
#include "qdwin/kernel.h"
#include "store/font_table.h"

namespace qd {

namespace {

// Cumulative extents become single advances.
bool MeasurePlain(HDC dc, const WCHAR* text, int count, int32_t* advances, SIZE* size) {
  // The huge limit keeps the extent from cutting the text short, so no fitting count is asked for.
  if (!GetTextExtentExPointW(dc, text, count, 0x7FFFFFFF, nullptr, advances, size)) return false;
  // Runs backwards because each step needs its neighbour still cumulative: 10, 18, 25 becomes 10,
  // 8, 7.
  for (int i = count - 1; i > 0; --i) advances[i] -= advances[i - 1];
  return true;
}

bool IsLowerAt(const WCHAR* text, int i) { return IsCharLowerW(text[i]) != FALSE; }

// Stretches are found in the original text but measured in the upper-cased copy, so both must have
// the same length. "Abc 1" splits into "A", "bc" and " 1", as spaces and digits count as not
// lower-case.
bool MeasureSmallCaps(HDC dc, const WCHAR* original, const WCHAR* upper, int count, HFONT run_font, HFONT reduced,
                      int32_t* advances, uint8_t* flags, SIZE* size) {
  *size = SIZE{0, 0};
  for (int start = 0; start < count;) {
    const bool lower = IsLowerAt(original, start);
    int end = start + 1;
    while (end < count && IsLowerAt(original, end) == lower) ++end;
    // Without a reduced font, lower-case stretches are measured at full size.
    SelectObject(dc, lower && reduced ? reduced : run_font);
    SIZE stretch{};
    if (!MeasurePlain(dc, upper + start, end - start, advances + start, &stretch)) return false;
    if (flags) {
      // Marks are added to the flags already there; a stretch of one character gets both, 4 + 8 =
      // 12.
      flags[start] |= kCharStretchFirst;
      flags[end - 1] |= kCharStretchLast;
    }
    size->cx += stretch.cx;
    size->cy = std::max(size->cy, stretch.cy);
    start = end;
  }
  return true;
}

}  // namespace

HFONT ScaleFontByPercent(HFONT font, int percent, const int32_t* numerators, const int32_t* denominators) {
  const bool by_percent = percent >= 1 && percent <= 99;
  const bool by_ratio = numerators && denominators;
  if (!by_percent && !by_ratio) return nullptr;
  LOGFONTW logfont{};
  if (!GetObjectW(font, sizeof logfont, &logfont)) return nullptr;
  if (by_percent) {
    // MulDiv keeps the sign, so a height of -20 at 80 percent becomes -16, and a width of 0 stays
    // 0.
    logfont.lfWidth = MulDiv(logfont.lfWidth, percent, 100);
    logfont.lfHeight = MulDiv(logfont.lfHeight, percent, 100);
  }
  // Applied on top of the percentage: -16 with a ratio of 1 to 2 becomes -8.
  if (by_ratio) {
    logfont.lfWidth = MulDiv(logfont.lfWidth, numerators[0], denominators[0]);
    logfont.lfHeight = MulDiv(logfont.lfHeight, numerators[1], denominators[1]);
  }
  return CreateFontIndirectW(&logfont);
}

int MeasureCapsTextInFont(HDC dc, const WCHAR* text, int count, uint32_t effects, HFONT run_font,
                          int small_caps_percent, int32_t* advances, uint8_t* flags, SIZE* size) {
  if (count <= 0) {
    *size = SIZE{0, 0};
    return 1;
  }
  // Plain text and all caps are measured in the font already selected in the DC; run_font is used
  // for small caps only.
  if (!(effects & kEffectCapsMask)) return MeasurePlain(dc, text, count, advances, size) ? 1 : 0;
  // CharUpperBuffW changes its buffer in place, and small caps still need the original to tell the
  // cases apart.
  std::vector<WCHAR> upper(text, text + count);
  CharUpperBuffW(upper.data(), static_cast<DWORD>(count));
  if (!(effects & (kEffectSmallCaps | kEffectSmallCapsAlt))) {
    return MeasurePlain(dc, upper.data(), count, advances, size) ? 1 : 0;
  }
  HFONT reduced = ScaleFontByPercent(run_font, small_caps_percent, nullptr, nullptr);
  const bool measured = MeasureSmallCaps(dc, text, upper.data(), count, run_font, reduced, advances, flags, size);
  // Runs after a failed measurement too. The reduced font must leave the DC before it is deleted,
  // and the DC ends up with run_font, whatever it held on entry.
  SelectObject(dc, run_font);
  if (reduced) DeleteObject(reduced);
  return measured ? 1 : 0;
}

int MeasureCapsText(HDC dc, const WCHAR* text, int count, uint32_t effects, int16_t font_id, int small_caps_percent,
                    int32_t* advances, uint8_t* flags, SIZE* size) {
  HFONT run_font = nullptr;
  if (effects & (kEffectSmallCaps | kEffectSmallCapsAlt)) {
    // A failed font lookup may throw; callers get 0, the same as for a failed measurement.
    try {
      run_font = GetFontHandle(font_id);
    } catch (const ErrorException&) {
      return 0;
    }
    if (!run_font) return 0;
  }
  return MeasureCapsTextInFont(dc, text, count, effects, run_font, small_caps_percent, advances, flags, size);
}

}  // namespace qd
