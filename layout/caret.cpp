// The system caret of an editor window and the caret's place in a laid-out line.
//
// What stays true: the caret-hidden bit is set exactly while ShowOwnCaret refused to show
// the caret, so HideOwnCaret never hides a caret that was not shown and the platform's hide
// count stays balanced. The direction caret bitmap is owned by the instance: the one in use
// is kept, the previous one deleted.
#include "layout/caret.h"

#include <algorithm>
#include <cstdint>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "edit/caret_input_context.h"
#include "edit/selection_highlight.h"
#include "fields/field_services.h"
#include "layout/formatting_ic_cache.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_format_record.h"
#include "layout/line_measuring.h"
#include "layout/line_position_map.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/visible_area.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "store/block_tops.h"
#include "store/char_run.h"
#include "store/font_table.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr int kDirectionalCaretWidth = 3;
constexpr int kMinimumFlagHeight = 4;
constexpr int kFourRowFlagHeight = 8;
// One 16-bit word a row, the most significant bit the leftmost pixel.
constexpr uint16_t kRightPixel = 0x2000;
constexpr uint16_t kMiddleAndRight = 0x6000;
constexpr uint16_t kAllThree = 0xE000;

constexpr uint8_t kFieldFlagOwnCaretWidth = 0x20;
constexpr uint32_t kBehaviourObjectSelected = 0x8000;  // the text has no caret
constexpr uint16_t kStateCaretSuppressed = 0x2;
constexpr int32_t kPixelLimit = 2147483646;

bool HostDrawsCaret(const CEditorInstance* instance) {
  return instance->host_mode >= 2 && instance->host_mode <= 4;
}

bool SelectionIsEmpty(const CEditorInstance* instance) {
  if (instance->anchor.block == nullptr) return true;
  return instance->caret.block == instance->anchor.block && instance->caret.offset == instance->anchor.offset;
}

// A difference of two pixel values, larger ones than the limit read as 2147483647.
int32_t PixelDifference(int32_t a, int32_t b) {
  const int64_t difference = int64_t{a} - b;
  return difference > kPixelLimit ? INT32_MAX : SaturateToInt32(difference);
}

int32_t ViewPixelsY(const CEditorInstance* instance, int dpi, int64_t y) {
  const int32_t zoom = instance->zoom;
  return PixelDifference(TwipsToPixels(SaturateToInt32(y), dpi, zoom), TwipsToPixels(instance->scroll_y, dpi, zoom));
}

// Device x of layout x values under the screen mapping (twips at the zoom, origin at the
// horizontal scroll position), whatever mapping the DC holds on entry.
void LayoutXToDevice(HDC dc, const CEditorInstance* instance, POINT* points, int count) {
  MappingState saved{};
  SaveMapping(dc, &saved);
  SetTwipsMapping(dc, instance->scroll_x, instance->zoom, 1, instance);
  LPtoDP(dc, points, count);
  RestoreMapping(dc, saved);
}

void BuildFlagRows(int height, uint8_t* bits) {
  for (int row = 0; row < height; ++row) {
    uint16_t word = kRightPixel;
    if (row == 1 || (row == 3 && height >= kFourRowFlagHeight)) word = kMiddleAndRight;
    if (row == 2 && height >= kFourRowFlagHeight) word = kAllThree;
    bits[2 * row] = static_cast<uint8_t>(word >> 8);
    bits[2 * row + 1] = static_cast<uint8_t>(word & 0xFF);
  }
}

const LineEntry* CaretLineEntry(const CEditorInstance* instance) {
  const CTextBlock* block = instance->caret.block;
  if (block == nullptr) return nullptr;
  const int32_t line = instance->caret.line;
  if (line < 1 || line > block->line_count || static_cast<size_t>(line) > block->lines.size()) return nullptr;
  return &block->Line(static_cast<uint32_t>(line));
}

int CaretWidth(const CEditorInstance* instance) {
  const bool in_own_width_field =
      instance->caret_field_id != 0 && (instance->caret_field_flags & kFieldFlagOwnCaretWidth) != 0;
  return in_own_width_field ? instance->caret_width_in_fields : instance->caret_width;
}

bool IsBreakChar(WCHAR c) { return c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 31 || c == 32; }

bool PositionsValid(const TextBlockAccess* access) {
  return access != nullptr && access->positions != nullptr && access->positions[0] != -1;
}

bool PointVisible(const RECT& visible, POINT point) {
  return point.x >= visible.left && point.x <= visible.right && point.y >= visible.top && point.y < visible.bottom;
}

// Step 3 of locating: a caret at the start of a wrapped line whose start is out of view is
// shown at the end of the line above when that one can be seen.
void PreferPreviousLineEnd(HWND window, HDC dc, const CEditorInstance* instance, const CTextBlock* block,
                           const LineFormatRecord* record, const TextBlockAccess* access, POINT* point) {
  if (record->line_index <= 1 || SelectionIsEmpty(instance) || window == nullptr) return;
  if (access->lines == nullptr || static_cast<int32_t>(record->line_index) - 1 > access->line_count) return;
  RECT visible{};
  if (GetVisibleRectTwips(window, dc, instance, &visible) == NULLREGION) {
    visible = RECT{0, 0, 0, 0};
  }
  // The visible rectangle's y is view twips; the points are document twips.
  visible.top = SaturateToInt32(int64_t{visible.top} + instance->scroll_y);
  visible.bottom = SaturateToInt32(int64_t{visible.bottom} + instance->scroll_y);
  if (PointVisible(visible, *point)) return;
  const LineEntry& previous = access->lines[record->line_index - 2];
  int64_t x = previous.text_end;
  if ((previous.flags & (kLineHyphenated | kLineOptionalHyphen)) == 0) x += previous.end_mark_width;
  const POINT end{SaturateToInt32(x), SaturateToInt32(int64_t{BlockTop(instance, block)} + previous.top)};
  if (PointVisible(visible, end) || instance->caret.y == end.y) *point = end;
}

// The run whose font the caret takes: the one before the caret, or at the line's first shown
// character the one that starts right after it (unless that is a footnote reference).
const CharRun& CaretRun(const CTextBlock* block, int offset, bool at_line_start) {
  const uint16_t count = block->run_count();
  uint16_t index = FindRunAtPos(block->runs.data(), offset, count, 0);
  if (at_line_start && index < count) {
    const CharRun& next = block->Run(index + 1u);
    if (next.start == offset + 1 && (next.effects & kEffectFootnoteReference) == 0) ++index;
  }
  return block->Run(index);
}

bool ReadRunMetrics(const CEditorInstance* instance, const CharRun& run, TEXTMETRICW* metrics) {
  HFONT font = GetFontHandle(run.font_id);
  if (font == nullptr) return false;
  HDC ic = GetFormattingIC(instance);
  if (ic == nullptr) return false;
  HGDIOBJ previous = SelectObject(ic, font);
  const BOOL read = GetTextMetricsW(ic, metrics);
  if (previous != nullptr) SelectObject(ic, previous);
  ReleaseFormattingIC(ic);
  return read != FALSE;
}

// The caret among hidden characters moves to the nearest shown one, the anchor with it when
// they stood together.
void SettleCaretOnShown(CEditorInstance* instance, const CTextBlock* block, const LineFormatRecord* record) {
  CaretPosition caret = instance->caret;
  const int c = caret.offset;
  const int settled = std::clamp(c, record->first_shown, record->end_of_shown);
  if (settled == c) return;
  if (instance->anchor.block == block && instance->anchor.offset == c) {
    AnchorPosition anchor = instance->anchor;
    anchor.offset = static_cast<uint16_t>(settled);
    instance->anchor = anchor;
  }
  caret.offset = static_cast<uint16_t>(settled);
  instance->caret = caret;
}

}  // namespace

bool LineHoldsOffset(const LineFormatRecord& record, const TextBlockAccess& access, int offset) {
  if (offset < record.line_start) return false;
  const int end = record.line_end;
  if (end >= access.text_length) return offset <= end;  // the block's text ends in this line
  const int next_start = IsBreakChar(access.text[end]) ? end + 1 : end;
  return offset < next_start;
}

bool CreateDirectionalCaret(HWND window, CEditorInstance* instance, int height) {
  if (height >= kMinimumFlagHeight) {
    uint8_t* bits = static_cast<uint8_t*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(height) * 2));
    HBITMAP bitmap = nullptr;
    if (bits != nullptr) {
      BuildFlagRows(height, bits);
      bitmap = CreateBitmap(kDirectionalCaretWidth, height, 1, 1, bits);
      GlobalFree(bits);
    }
    if (bitmap != nullptr) {
      if (instance->direction_caret_bitmap != nullptr) DeleteObject(instance->direction_caret_bitmap);
      instance->direction_caret_bitmap = bitmap;
      if (CreateCaret(window, bitmap, 0, 0)) return true;
    }
  }
  CreateCaret(window, nullptr, 0, height);
  return false;
}

void FreeDirectionalCaretBitmap(CEditorInstance* instance) {
  if (instance->direction_caret_bitmap != nullptr) DeleteObject(instance->direction_caret_bitmap);
  instance->direction_caret_bitmap = nullptr;
}

int PlaceSystemCaret(HWND window, HDC dc, CEditorInstance* instance) {
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  const int width = CaretWidth(instance);
  const int height = TwipsToPixels(instance->caret_height, dpi, instance->zoom);
  const LineEntry* line = CaretLineEntry(instance);
  POINT points[2] = {{instance->caret.x, 0}, {0, 0}};
  if (line != nullptr) points[1].x = SaturateToInt32(int64_t{line->box_left} + line->box_width);
  LayoutXToDevice(dc, instance, points, 2);
  int x = points[0].x;
  if (line != nullptr) x = std::min(x, SaturateToInt32(int64_t{points[1].x} - 1));
  const int y = ViewPixelsY(instance, dpi, int64_t{instance->caret.y} + instance->caret_top_offset);

  if (!HostDrawsCaret(instance)) {
    if ((instance->style_options & kStyleRightToLeftCaret) != 0) {
      // The flag's stem is its right column: it must stand on the caret position.
      if (CreateDirectionalCaret(window, instance, height)) x -= 2;
    } else {
      CreateCaret(window, nullptr, width, height);
    }
    if (width > 1) x = (x >= 0 && x - width / 2 < 0) ? 0 : x - width / 2;
    SetCaretPos(x, y);
    ShowOwnCaret(window, instance);
  }

  // Notifications stay held while the input method windows move.
  const uint32_t held = instance->style_options & kStyleNotificationsOff;
  instance->style_options |= kStyleNotificationsOff;
  const int result = PlaceImeWindows(window, POINT{x, y}, (int64_t{height} << 32) | static_cast<uint32_t>(width));
  instance->style_options = (instance->style_options & ~kStyleNotificationsOff) | held;
  return result;
}

void ShowOwnCaret(HWND window, CEditorInstance* instance) {
  instance->behaviour_options &= ~kBehaviourCaretHidden;
  const bool keep_hidden = (instance->behaviour_options & kBehaviourObjectSelected) != 0 ||
                           !SelectionIsEmpty(instance) || (instance->state_bits & kStateCaretSuppressed) != 0 ||
                           instance->input_target_window != nullptr ||
                           (IsSelectionEditable(instance) == 0 && !CanEditCurrentFormField(instance));
  if (keep_hidden) {
    instance->behaviour_options |= kBehaviourCaretHidden;
    return;
  }
  ShowCaret(window);
}

void HideOwnCaret(HWND window, CEditorInstance* instance) {
  if ((instance->behaviour_options & kBehaviourCaretHidden) == 0) HideCaret(window);
}

void DestroyOwnCaret(CEditorInstance* instance) {
  if (!HostDrawsCaret(instance)) DestroyCaret();
}

int LocateCaretInLine(CEditorInstance* instance, CTextBlock* block, LineFormatRecord* record, TextBlockAccess* access,
                      POINT* point, int32_t* metrics, HDC dc, HWND window) {
  if (block == nullptr || block != instance->caret.block || access == nullptr || access->text == nullptr) {
    return kCaretNotInLine;
  }
  const uint32_t requests = instance->layout_request_bits;
  const int n = ShownCount(*record);
  const bool valid_map = PositionsValid(access) && n >= 0;
  if ((requests & kRequestLocateCaret) != 0 && LineHoldsOffset(*record, *access, instance->caret.offset)) {
    if ((requests & kRequestSettleCaret) != 0) SettleCaretOnShown(instance, block, record);
    const int c = instance->caret.offset;
    if (c < record->first_shown || c > record->end_of_shown) return kCaretOutsideShown;
    const int32_t x = valid_map ? GetVisualCharX(access->positions, n, c - record->first_shown) : 0;
    *point = POINT{SaturateToInt32(int64_t{record->text_start} + x), record->top};
  } else {
    if ((requests & kRequestWordSelection) == 0) return kCaretNotInLine;
    if (!LineHoldsOffset(*record, *access, instance->caret.offset)) return kCaretNotInLine;
    if (GetLineSelectionExtent(record, instance, block, valid_map ? access->positions : nullptr,
                               access->text + record->line_start, point) == 0) {
      return kCaretFailed;
    }
  }

  const int c = instance->caret.offset;
  const bool at_line_start = c == record->first_shown;
  if (at_line_start) PreferPreviousLineEnd(window, dc, instance, block, record, access, point);

  const CharRun& run = CaretRun(block, c, at_line_start);
  TEXTMETRICW tm{};
  if (!ReadRunMetrics(instance, run, &tm)) return kCaretFailed;
  const int64_t top_offset = int64_t{record->ascent} + record->text_top - run.baseline_shift - run.script_offset -
                             record->top - tm.tmAscent;
  metrics[0] = SaturateToInt32(top_offset);
  metrics[1] = tm.tmHeight;

  const bool right_to_left_font = tm.tmCharSet == HEBREW_CHARSET || tm.tmCharSet == ARABIC_CHARSET;
  const int before = c - record->first_shown - 1;
  const bool before_keeps_order = !at_line_start && valid_map && before >= 0 && before < n &&
                                  (CharFlags(access->positions, n)[before] & kCharLeftToRightItem) != 0;
  if (right_to_left_font && !before_keeps_order) {
    instance->style_options |= kStyleRightToLeftCaret;
  } else {
    instance->style_options &= ~kStyleRightToLeftCaret;
  }
  SyncKeyboardLayout(window, instance);
  return kCaretLocated;
}

}  // namespace qd
