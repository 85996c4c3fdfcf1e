/*
 * Answers queries about the selection's character format by packing several values into one
 * result. Each query asks for the format afresh, then translates the markers for automatic and
 * differing values into state bits. Where a caller passes a buffer, the colours or the spacing and
 * scaling are written there, while the state or the effects are returned.
 */
#include "core/selection_format_queries.h"

#include <cstdint>

#include "format/char_format_ops.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "render/control_background.h"

namespace qd {
namespace {

constexpr uint32_t kAutomatic = 0x40000000;
constexpr uint32_t kDiffering = 0x80000000;
constexpr uint32_t kTextBeneath = 0x50000000;
constexpr int16_t kDifferingSigned = static_cast<int16_t>(0x8000);
// Larger amounts are reported as 0, though the direction bit is still given.
constexpr int32_t kLargestReportedShift = 960;

enum BaselineState : uint32_t { kBaselineDiffers = 1, kBaselineNone = 2, kBaselineRaised = 4, kBaselineLowered = 8 };
enum ColorState : uint32_t { kTextDiffers = 0, kTextAutomatic = 1, kTextOwn = 2 };
// The background states lie above the low 16 bits, so they combine with a text state without
// overlap: automatic text on an own background gives 0x80001.
constexpr uint32_t kBackAutomatic = 0x40000;
constexpr uint32_t kBackOwn = 0x80000;
constexpr uint32_t kBackBeneath = 0x100000;

CharFormatAnswer SelectionFormat(const CEditorInstance* instance) {
  CharFormatAnswer answer;
  GetSelectionCharFormat(instance, 0, &answer);
  return answer;
}

// Raised or lowered by how much; shifts that differ only among positive (or negative)
// values read as raised (lowered) with an amount of 0, as do amounts above the cap.
LRESULT Baseline(const CEditorInstance* instance) {
  const int16_t shift = SelectionFormat(instance).baseline;
  // Tested before the sign is looked at, since the marker is itself negative and would otherwise
  // read as lowered.
  if (shift == kDifferingSigned) return static_cast<LRESULT>((0x8000u << 16) | kBaselineDiffers);
  if (shift == 0) return kBaselineNone;
  // Amount in the high half, state in the low: a shift of -120 gives 0x00780008, and 1200 gives
  // just 4.
  const int32_t amount = shift > 0 ? shift : -int32_t{shift};
  const uint32_t state = shift > 0 ? kBaselineRaised : kBaselineLowered;
  const uint32_t reported = amount > kLargestReportedShift ? 0 : static_cast<uint32_t>(amount);
  return static_cast<LRESULT>((reported << 16) | state);
}

uint32_t TextColorState(uint32_t color, uint32_t* shown) {
  if (color == kAutomatic) {
    *shown = GetSysColor(COLOR_WINDOWTEXT);
    return kTextAutomatic;
  }
  *shown = color;
  // A differing colour is still passed on as its marker, so the caller's buffer then holds
  // 0x80000000 and not a colour.
  return color == kDiffering ? kTextDiffers : kTextOwn;
}

uint32_t BackgroundState(uint32_t color, const CEditorInstance* instance, uint32_t* shown) {
  if (color == kAutomatic) {
    *shown = GetSysColor(COLOR_WINDOW);
    return kBackAutomatic;
  }
  if (color == kTextBeneath) {
    *shown = ControlBackgroundColour(instance);
    return kBackBeneath;
  }
  *shown = color;
  // Differing adds no bit, so it shows only as the absence of all three background bits.
  return color == kDiffering ? 0 : kBackOwn;
}

LRESULT TextColors(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  const CharFormatAnswer answer = SelectionFormat(instance);
  uint32_t text = 0;
  uint32_t state = TextColorState(answer.colors[0], &text);
  auto* out = reinterpret_cast<uint32_t*>(lparam);
  // With wparam 0 only this one value is written; otherwise the buffer must hold two. A null
  // buffer still gets the state.
  if (out != nullptr) out[0] = text;
  if (wparam == 0) return state;
  uint32_t background = 0;
  state |= BackgroundState(answer.colors[1], instance, &background);
  if (out != nullptr) out[1] = background;
  return state;
}

LRESULT Effects(LPARAM lparam, const CEditorInstance* instance) {
  const CharFormatAnswer answer = SelectionFormat(instance);
  // Spacing is cut to 16 bits before it is combined, or a negative one would spread its sign over
  // the scaling: -20 with a scaling of 100 gives 0x0064FFEC.
  if (auto* out = reinterpret_cast<uint32_t*>(lparam)) {
    *out = (static_cast<uint32_t>(answer.scaling) << 16) | static_cast<uint16_t>(answer.spacing);
  }
  return static_cast<LRESULT>(answer.effects);
}

}  // namespace

bool HandleSelectionFormatQuery(UINT message, WPARAM wparam, LPARAM lparam, const CEditorInstance* instance,
                                LRESULT* result) {
  switch (message) {
    case QDM_GETBASELINE: *result = Baseline(instance); return true;
    case QDM_GETTEXTCOLORS: *result = TextColors(wparam, lparam, instance); return true;
    case QDM_GETTEXTLANGUAGE: *result = SelectionFormat(instance).language; return true;
    case QDM_GETCHAREFFECTS: *result = Effects(lparam, instance); return true;
    // The result is left untouched, so the caller must not read it after false.
    default: return false;
  }
}

}  // namespace qd
