#include "edit/input_caret_commands.h"

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "edit/caret_movement.h"
#include "edit/context_menu_point.h"
#include "edit/edit_bits.h"
#include "edit/edit_timers.h"
#include "edit/selection_bits.h"
#include "fields/proofing_recheck.h"
#include "fields/range_field_entries.h"
#include "fields/typing_field_services.h"
#include "layout/layout_bits.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/char_runs.h"

namespace qd {
namespace {

constexpr uint32_t kRedrawForClick = kRequestOpenFieldPopup | kRequestScrollCaretIntoView;

// Command codes by key and modifier class (none, Shift, Ctrl, Ctrl+Shift); 0 answers 1.
struct KeyCommands {
  UINT key;
  int commands[4];
};
constexpr KeyCommands kKeyCommands[] = {
    {VK_RIGHT, {1, 15, 9, 23}}, {VK_LEFT, {2, 16, 10, 24}}, {VK_DOWN, {3, 17, 0, 0}}, {VK_UP, {4, 18, 0, 0}},
    {VK_HOME, {5, 19, 8, 22}},  {VK_END, {6, 20, 7, 21}},   {VK_PRIOR, {45, 46, 45, 46}},
    {VK_NEXT, {47, 48, 47, 48}},
};

// The client point of a mouse message as the caret commands take it: x through the DC's
// twips mapping, y in twips at the zoom (the commands add the vertical scroll).
POINT CommandPoint(HDC dc, const CEditorInstance* instance, LPARAM lparam) {
  POINT point{static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
  const int y_pixels = point.y;
  if (dc != nullptr) (void)DPtoLP(dc, &point, 1);
  const int dpi = dc != nullptr ? GetEffectiveDpi(dc, instance, LOGPIXELSY) : 96;
  point.y = PixelsToTwips(y_pixels, dpi, instance->zoom);
  return point;
}

int MouseCommand(HWND window, UINT message, WPARAM wparam, CEditorInstance* instance) {
  switch (message) {
    case WM_MOUSEMOVE:
      return kCaretDragToPoint;
    case WM_LBUTTONDOWN:
      // A press inside the double-click window after a double click is the third click.
      if (IsEditTimerRunning(kTimerDoubleClick)) return kCaretSelectParagraphAtPoint;
      return (wparam & MK_SHIFT) ? kCaretShiftClickAtPoint : kCaretPlaceAtPoint;
    case WM_LBUTTONDBLCLK:
      if (instance->style_options & 0x4000) return -1;  // paragraph mode: the click selected already
      (void)StartEditTimer(window, instance, kTimerDoubleClick, kDoubleClickWindowMs);
      QueueNotification(instance, QDN_DBLCLK, 0, 2);
      return kCaretSelectWord;
    case WM_RBUTTONDOWN:
      return kCaretPlaceAtPoint;
    default:
      return 0;
  }
}

}  // namespace

int CaretCommandForKey(WPARAM wparam, bool scrolls_vertically) {
  const auto key = static_cast<UINT>(wparam & 0xFFFF);
  const auto modifiers = static_cast<uint16_t>((wparam >> 16) & 0xFFFF);
  const int modifier_class = ((modifiers & QDMOD_CTRL) ? 2 : 0) + ((modifiers & QDMOD_SHIFT) ? 1 : 0);
  if ((key == VK_PRIOR || key == VK_NEXT) && !scrolls_vertically) return 0;
  for (const KeyCommands& row : kKeyCommands) {
    if (row.key == key) return row.commands[modifier_class];
  }
  return 0;
}

int MapInputToCaretCommand(HWND window, UINT message, WPARAM wparam, LPARAM lparam, HDC dc, CEditorInstance* instance) {
  int command = 0;
  if (message == WM_KEYDOWN) {
    command = CaretCommandForKey(wparam, (instance->view_mode & layout_bits::kViewScrollsVertically) != 0);
    if (command == 0) return 1;
  } else {
    command = MouseCommand(window, message, wparam, instance);
    if (command == 0) return 0;
    if (command < 0) return 1;
  }
  // Page commands carry the caret's client point from before the scroll, like a click.
  const POINT point = CommandPoint(dc, instance, lparam);
  return MoveCaretByCommand(window, instance, dc, &point, command) != 0 ? 2 : 1;
}

void RunCaretMovedEpilogue(HWND window, CEditorInstance* instance, uint32_t redraw_bits, uint16_t old_field) {
  // The word typed letter by letter is checked where the caret came from.
  RunPendingParagraphCheck(window, instance, instance->last_caret.block, instance->last_caret.offset);
  instance->layout_request_bits |= redraw_bits;
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatLocateCaret);
  if (instance->behaviour_options & behaviour_bits::kEmptyRunCleanup) {
    const int32_t position = RemoveEmptyRuns(instance, false);
    if (position > 0) {
      const int32_t range[2] = {position, position};
      instance->layout_request_bits |= kRequestFromLineAbove;
      (void)ReformatAndDisplay(window, nullptr, range, instance, kReformatRange);
    }
  }
  (void)PurgeMarkedRangeFields(instance->range_fields[1], instance);  // editable regions left empty
  if (instance->field_count > 0) UpdateFieldHighlight(window, instance, old_field);
}

int HandleMouseSelection(HWND window, UINT message, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const uint16_t old_field = instance->current_field_id;
  int status = 0;
  {
    WindowDc dc(window);
    if (message == WM_RBUTTONDOWN) {
      // A right click on no text, or on the selection, leaves the selection for the menu.
      const POINT client{static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
      const uint32_t context = ClassifyPointForMenu(window, instance, dc.get(), client, true, nullptr);
      if (context == 0 || (context & kPointOnSelection) != 0) return 0;
    }
    if (dc.get() != nullptr) (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 1, instance);
    status = MapInputToCaretCommand(window, message, wparam, lparam, dc.get(), instance);
  }
  if (status != 2) return status;
  uint32_t redraw = kRedrawForClick;
  if (message == WM_RBUTTONDOWN || (instance->style_options & selection_bits::kStyleColumnSelectMode)) {
    redraw = kRequestOpenFieldPopup;
  }
  RunCaretMovedEpilogue(window, instance, redraw, old_field);
  return status;
}

}  // namespace qd
