// The selected object of an editor window (see selected_object.h).
#include "objects/selected_object.h"

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/hosted_mode.h"
#include "core/instance_access.h"
#include "core/module_state.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "edit/selection_bits.h"
#include "edit/selection_ends.h"
#include "fields/typing_field_services.h"
#include "layout/caret.h"
#include "layout/document_extent.h"
#include "layout/layout_bits.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/update_area.h"
#include "objects/object_activation.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_anchoring.h"
#include "objects/object_lifetime.h"
#include "objects/object_list.h"
#include "objects/text_frame_focus.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "render/view_invalidation.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {

namespace {

// Mode bit that SelectObject sets and EndObjectSelection clears; DeselectObject leaves it alone,
// so the mode can outlast a single selected object.
constexpr uint32_t kBehaviourObjectSelection = selection_bits::kBehaviourObjectIsSelected;
constexpr UINT kMessageOleSelectionMoved = 1240;
// Formatting marks draw an anchor beside a paragraph-anchored object's line.
void InvalidateAnchorLine(HWND editor, CEditorInstance* instance, HDC dc, uint16_t id) {
  // Leaves without invalidating when formatting marks are off, the object is not
  // paragraph-anchored, or no block with lines holds its anchor.
  if ((instance->style_options & layout_bits::kStyleShowControls) == 0) return;
  ObjectRecord r{};
  if (GetObjectEntry(id, &r) == 0 || !IsParagraphAnchored(r)) return;
  uint16_t position = 0;
  uint16_t kind = 0;
  const CTextBlock* block = FindObjectAnchorBlock(instance, id, &position, &kind);
  if (block == nullptr || block->line_count == 0) return;
  // The position is stepped back by one for the lookup: 5 looks up 4, and 0 stays 0 instead of
  // going negative.
  const int32_t line = FindLineAtPosInBlock(block, position > 0 ? position - 1 : 0);
  if (dc != nullptr) {
    InvalidateLineRange(editor, dc, instance, block, line, line, true);
    return;
  }
  // A caller without a DC gets one for this call. The twips mapping has to be set on it first,
  // since the line range is worked out through that DC; a stored zoom of 0 counts as 100.
  WindowDc own(editor);
  SetTwipsMapping(own.get(), instance->scroll_x, instance->zoom ? instance->zoom : 100, 2, instance);
  InvalidateLineRange(editor, own.get(), instance, block, line, line, true);
}

// The header or footer is an editor with its own instance, so it is locked while its fields are
// read. A failed lock counts as no selection.
HWND ActiveHeaderFooterSelection(const CEditorInstance* instance) {
  if (instance->active_header_footer == nullptr) return nullptr;
  LockedInstance nested(instance->active_header_footer);
  if (!nested || !nested->object_tracking) return nullptr;
  return nested->selected_object_window;
}

}  // namespace

// The editor's own selection wins, but only while object_tracking is set. Without tracking, a
// stored selected_object_window is passed over and the header or footer is asked.
HWND GetSelectedObjectWindow(const CEditorInstance* instance) {
  if (instance->object_tracking && instance->selected_object_window) return instance->selected_object_window;
  return ActiveHeaderFooterSelection(instance);
}

// Nothing is collected for a null object or while notifications are off. Otherwise one of two
// conditions is enough: a hosted editor whose window is not visible, or the option to collect
// update rectangles.
void GiveObjectRepaintNotice(HWND editor, CEditorInstance* instance, HWND object) {
  if (object == nullptr || (instance->style_options & kStyleNotificationsOff)) return;
  const bool hidden_hosted = (instance->behaviour_options & kBehaviourHostedDisplay) && !IsWindowVisible(editor);
  if (!hidden_hosted && (instance->behaviour_options2 & layout_bits::kBehaviour2CollectUpdateRect) == 0) return;
  ObjectRecord r{};
  const uint16_t id = GetObjectIdFromWindow(object);
  const bool in_header_footer = id != 0 && GetObjectEntry(id, &r) && (r.flags & kObjectInHeaderFooter);
  if (in_header_footer && GetParent(object) != editor) {
    // The header or footer window reports its own area: the rectangle stays the object's.
    RECT own{};
    // The client rectangle is passed explicitly here, while the ordinary path below passes null
    // and names only the object window.
    GetClientRect(object, &own);
    (void)AccumulateDirtyRect(editor, instance, &own, object, false, 0, 0);
    return;
  }
  (void)AccumulateDirtyRect(editor, instance, nullptr, object, false, 0, 0);
}

// Works entirely from selected_object_window and does nothing when it is null. The id is read at
// the start because the anchor line is invalidated after the field has been cleared. A null dc is
// allowed, as InvalidateAnchorLine then gets its own.
void DeselectObject(HWND editor, CEditorInstance* instance, HDC dc) {
  const HWND window = instance->selected_object_window;
  if (window == nullptr) return;
  const uint16_t id = GetObjectIdFromWindow(window);
  QueueNotification(instance, QDN_OBJECTDESELECTED, id, 1);
  SendMessageW(window, kMessageObjectSelect, 0, 0);
  GiveObjectRepaintNotice(editor, instance, window);
  instance->selected_object_window = nullptr;
  InvalidateAnchorLine(editor, instance, dc, id);
}

void SelectObject(HWND editor, CEditorInstance* instance, HDC dc, uint16_t id) {
  ObjectRecord r{};
  // An id that is unknown, no longer live, without a window or owned by another editor is turned
  // away before any state changes, so the old selection stays as it was.
  if (GetObjectEntry(id, &r) == 0 || !IsLive(r) || r.window == nullptr || r.owner != editor) return;
  const HWND window = r.window;
  // 1.-2.
  if (GetFocus() == editor) {
    // Caret hiding depends on the editor holding the focus now, so it is tested before
    // SetControlFocus below can change the answer.
    HideOwnCaret(editor, instance);
    instance->behaviour_options |= kBehaviourCaretHidden;
  }
  (void)DeactivateObject(editor, instance);
  (void)LeaveTextFrame(editor, instance);
  // 3.
  SetControlFocus(editor, instance);
  // The mode is on before the text selection collapses and the caret moves, so the code called
  // from here on already sees object selection.
  instance->behaviour_options |= kBehaviourObjectSelection;
  CollapseSelectionToCaret(editor, instance, dc);
  // 4.
  const uint16_t old_field = instance->current_field_id;
  if (PlaceCaretAtObject(editor, instance, id)) (void)ReformatAndDisplay(editor, dc, nullptr, instance, kReformatLocateCaret);
  if (instance->field_count > 0) UpdateFieldHighlight(editor, instance, old_field);
  // 5.
  InvalidateAnchorLine(editor, instance, dc, id);
  // 6.
  if (instance->selected_object_window != nullptr && instance->selected_object_window != window) {
    // DeselectObject reads the old window from the field and leaves null there. It must therefore
    // run before the new window is stored, or it would deselect the new object and lose the old
    // one.
    DeselectObject(editor, instance, dc);
  }
  // The editor is told only when the OLE module is loaded and the new object is of another kind.
  if (GetModuleState().ole_object_module != nullptr && GetObjectKind(r) != kKindOle) {
    SendMessageW(editor, kMessageOleSelectionMoved, 1, 0);
  }
  // 7.
  instance->selected_object_window = window;
  (void)ScrollCaretIntoView(editor, instance, dc, 0, 0);
  // 8.
  QueueNotification(instance, QDN_OBJECTSELECTED, id, 1);
  QueueNotification(instance, QDN_CANCOPYCHANGED, 0, 1);
  QueueNotification(instance, QDN_CANPASTECHANGED, 0, 1);
  GiveObjectRepaintNotice(editor, instance, window);
}

// The mode bit is cleared and the caret shown again even when no object is selected. The copy and
// paste notices follow only when a selection really ended.
void EndObjectSelection(HWND editor, CEditorInstance* instance, HDC dc) {
  instance->behaviour_options &= ~kBehaviourObjectSelection;
  if (GetFocus() == editor) ShowOwnCaret(editor, instance);
  if (instance->selected_object_window == nullptr) return;
  DeselectObject(editor, instance, dc);
  QueueNotification(instance, QDN_CANCOPYCHANGED, 0, 1);
  QueueNotification(instance, QDN_CANPASTECHANGED, 0, 1);
}

// Searches on from the selected object and starts over from 0 when that finds nothing, so the last
// object leads back to the first. If the only object is already selected, the second search
// returns it again, next equals current, and nothing happens.
void SelectNextObject(HWND editor, CEditorInstance* instance) {
  try {
    const HWND selected = instance->selected_object_window;
    const uint16_t current = GetObjectIdFromWindow(selected);
    uint16_t next = current != 0 ? FindNextObject(current, editor, 0, 0) : 0;
    if (next == 0) next = FindNextObject(0, editor, 0, 0);
    if (next == 0 || next == current) return;
    WindowDc dc(editor);
    SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom ? instance->zoom : 100, 2, instance);
    SelectObject(editor, instance, dc.get(), next);
    // SelectObject itself does not send this message to the new object, so its selection frame is
    // switched on here. The window is looked up again by id after the notices and reformatting.
    if (HWND window = GetObjectWindow(next)) SendMessageW(window, kMessageObjectSelect, 1, 0);
  } catch (const ErrorException&) {
    // Tab between objects reports nothing.
  }
}

}  // namespace qd
