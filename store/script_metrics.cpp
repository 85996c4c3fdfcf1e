// ComputeScriptMetrics: the size and offset of superscript and subscript and the size of
// small capitals, from the font's own metrics.
#include <cstring>

#include "qdwin/gdi.h"
#include "qdwin/gdi_text.h"
#include "qdwin/kernel.h"
#include "store/char_runs.h"

namespace qd {
namespace {

// Turns a set of effect bits and a font into three results: the script size in percent, its
// vertical offset, and the height of small capitals in percent. ComputeScriptMetrics selects the
// font into a temporary memory context, reads the text and outline metrics, and passes them to the
// helpers. The size is found first because the offset depends on it. Fixed fractions stand in
// wherever the font supplies no usable value.
constexpr uint16_t kSuperscript = 0x1;
constexpr uint16_t kSubscript = 0x2;
constexpr uint16_t kSuperscriptTop = 0x4;
constexpr uint16_t kSubscriptBaseline = 0x8;
constexpr uint16_t kSmallCaps = 0x20;
constexpr uint16_t kPetiteCaps = 0x40;
constexpr uint16_t kPositionEffects = kSuperscript | kSubscript | kSuperscriptTop | kSubscriptBaseline;

// The measuring context: the formatting device's information context belongs to layout; a
// memory context measures the same font units.
class MeasuringDc {
 public:
  explicit MeasuringDc(const LOGFONTW& font) : dc_(CreateCompatibleDC(nullptr)), font_(CreateFontIndirectW(&font)) {
    if (dc_ != nullptr && font_ != nullptr) previous_ = SelectObject(dc_, font_);
  }
  ~MeasuringDc() {
    // A font still selected into a context can't be deleted, so the former font goes back first.
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    if (font_ != nullptr) DeleteObject(font_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  MeasuringDc(const MeasuringDc&) = delete;
  MeasuringDc& operator=(const MeasuringDc&) = delete;
  // Null unless the context, the font and the selection all succeeded, so one test by the caller
  // covers all three.
  HDC dc() const { return previous_ != nullptr ? dc_ : nullptr; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ previous_ = nullptr;
};

// Asks only for the glyph's metrics, so no bitmap buffer is needed. A failed call gives 0, which
// callers treat as no height.
int BlackBoxHeight(HDC dc, WCHAR character) {
  GLYPHMETRICS metrics{};
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  if (GetGlyphOutlineW(dc, character, GGO_METRICS, &metrics, 0, nullptr, &identity) == GDI_ERROR) return 0;
  return static_cast<int>(metrics.gmBlackBoxY);
}

// Script height as a percentage of the em: 1200 of 2000 units gives 60. Without outline metrics,
// or when the result rounds to 0, it is 50.
int PositionSize(uint16_t effects, const OUTLINETEXTMETRICW* outline, int em_height) {
  if (outline == nullptr || em_height == 0) return 50;
  const bool sub = (effects & (kSubscript | kSubscriptBaseline)) != 0;
  const int script = sub ? outline->otmptSubscriptSize.y : outline->otmptSuperscriptSize.y;
  const int size = MulDiv(script, 100, em_height);
  return size == 0 ? 50 : size;
}

int PositionOffset(HDC dc, uint16_t effects, const OUTLINETEXTMETRICW* outline, const TEXTMETRICW& text,
                   int size) {
  int offset = 0;
  if ((effects & kSuperscript) != 0 && outline != nullptr) {
    // Limits the rise so the shrunken text doesn't pass the normal ascent: ascent 800 at size 60
    // allows at most 800 - 480 = 320.
    const int by_ascent = text.tmAscent - MulDiv(text.tmAscent, size, 100);
    offset = outline->otmptSuperscriptOffset.y < by_ascent ? outline->otmptSuperscriptOffset.y : by_ascent;
  } else if ((effects & kSubscript) != 0 && outline != nullptr) {
    // The font gives this distance as positive downwards, while offsets here are positive upwards.
    offset = -outline->otmptSubscriptOffset.y;
  } else if ((effects & kSuperscriptTop) != 0) {
    const int height = BlackBoxHeight(dc, u'X');
    offset = height - MulDiv(height, size, 100);
  }
  const int em_height = text.tmHeight - text.tmInternalLeading;
  // An offset of 0 counts as missing and gets 40% of the em up or 15% down. The baseline subscript
  // is left out because 0 is its intended result.
  if ((effects & kSubscriptBaseline) == 0 && offset == 0) {
    if ((effects & (kSuperscript | kSuperscriptTop)) != 0) offset = MulDiv(em_height, 40, 100);
    if ((effects & kSubscript) != 0) offset = -MulDiv(em_height, 15, 100);
  }
  return offset;
}

}  // namespace

int ComputeScriptMetrics(uint16_t effects, uint16_t /*device*/, int width_percent, LOGFONTW* font,
                         int16_t* script_offset, int16_t* small_caps_percent) {
  font->lfWidth = 0;
  *script_offset = 0;
  *small_caps_percent = 0;
  const bool position = (effects & kPositionEffects) != 0;
  const bool capitals = (effects & (kSmallCaps | kPetiteCaps)) != 0;
  if (!position && !capitals && width_percent == 100) return 100;
  MeasuringDc measuring(*font);
  HDC dc = measuring.dc();
  TEXTMETRICW text{};
  // Without metrics the width stays 0 and only a default size is returned.
  if (dc == nullptr || !GetTextMetricsW(dc, &text)) return position ? 50 : 100;
  OUTLINETEXTMETRICW outline_storage{};
  outline_storage.otmSize = sizeof(outline_storage);
  const OUTLINETEXTMETRICW* outline =
      GetOutlineTextMetricsW(dc, sizeof(outline_storage), &outline_storage) != 0 ? &outline_storage : nullptr;
  int size = 100;
  if (position) {
    size = PositionSize(effects, outline, text.tmHeight - text.tmInternalLeading);
    *script_offset = static_cast<int16_t>(PositionOffset(dc, effects, outline, text, size));
  }
  if (capitals) {
    const int upper = BlackBoxHeight(dc, u'X');
    int percent = upper == 0 ? 0 : MulDiv(BlackBoxHeight(dc, u'x'), 100, upper);
    // x at 70% of the height of X becomes 77 for small capitals; the other capitals effect keeps
    // 70.
    if ((effects & kSmallCaps) != 0) percent = MulDiv(percent, 110, 100);
    *small_caps_percent = static_cast<int16_t>(percent);
  }
  if (width_percent != 100) font->lfWidth = MulDiv(text.tmAveCharWidth, width_percent, 100);
  return size;
}

}  // namespace qd
