/*
 * Carries out the gain or loss of the keyboard focus by an editor window: it creates or destroys
 * the caret, switches a text frame between active and inactive, and queues the notifications.
 * HandleFocusChange is the entry; a comment pop-up losing the focus leaves early, otherwise one of
 * two halves runs and the parts that look different with the focus are repainted. Both halves ask
 * whether the other window belongs to the same top control, because a move inside the control is
 * handled differently from one that leaves it.
 */
#include "core/focus_change.h"

#include "core/hosted_mode.h"
#include "core/notifications.h"
#include "edit/find_target.h"
#include "edit/ime_composition.h"
#include "edit/selection_positions.h"
#include "fields/caret_field.h"
#include "fields/comment_popup.h"
#include "fields/field_services.h"
#include "fields/proofing_recheck.h"
#include "layout/caret.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr uint16_t kNotifyNestedWindowFocused = 1896;
constexpr uint16_t kNotifyTextFrameFocusStays = 1884;
constexpr uint32_t kBehaviourRedrawCollapsed = 0x800000;
constexpr int kMinimumCaretHeight = 16;

bool IsTextFrame(HWND window) { return GetDlgCtrlID(window) == static_cast<int>(kTextFrameControlId); }

// Asked on gain and on loss, so that creating and destroying the caret follow the same rule. A
// selection that is not editable can still have a caret in an editable form field.
bool CaretBelongsHere(const CEditorInstance* instance) {
  return IsSelectionEditable(instance) != 0 || CanEditCurrentFormField(instance);
}

bool IsNestedEditWindow(HWND window, const CEditorInstance* instance) {
  if (!window) return false;
  const int id = GetDlgCtrlID(window);
  // Headers, footers and text frames are known by their control id, the footnote window only by
  // its handle.
  return IsHeaderFooterControlId(id) || id == static_cast<int>(kTextFrameControlId) ||
         window == GetFootnoteEditWindow(instance);
}

bool SelectionIsCollapsed(const CEditorInstance* instance) {
  SelectionPositions positions = {};
  GetSelectionPositions(instance, &positions);
  return positions.caret == positions.anchor;
}

void SetTextFrameActive(HWND window, CEditorInstance* instance, bool active) {
  const bool inactive = (instance->behaviour_options & kBehaviourInactiveTextFrame) != 0;
  // The stored bit is the opposite of active, so unequal values mean that the frame is already in
  // the wanted state. Returning then avoids a needless repaint in the parent.
  if (inactive != active) return;
  if (active) {
    instance->behaviour_options &= ~kBehaviourInactiveTextFrame;
  } else {
    instance->behaviour_options |= kBehaviourInactiveTextFrame;
  }
  InvalidateInParent(window, nullptr, false);
}

void FocusGained(HWND window, CEditorInstance* instance, HWND other) {
  if (CaretBelongsHere(instance)) {
    // Layout places the caret on its line; until then it stands at the client origin.
    CreateCaret(window, nullptr, instance->caret_width ? instance->caret_width : 1, kMinimumCaretHeight);
    // CreateCaret leaves a new caret hidden until it is shown.
    ShowCaret(window);
  }
  if (IsTextFrame(window)) SetTextFrameActive(window, instance, true);
  // While the redirect bit is set, neither this notification nor its counterpart in FocusLost is
  // queued.
  if (!(instance->behaviour_options & kBehaviourFocusRedirected)) QueueNotification(instance, QDN_SETFOCUS, 0, 0);
  if (IsControlOrChild(instance->top_control_window, other)) {
    NotifyEditableRegionsAtCaret(window, instance, true);
    if (IsTextFrame(window)) QueueNotification(instance, QDN_CARETMOVED, 0, 0);
  }
  // Only the top window reports that the focus came back from one of its nested windows.
  if (instance->top_control_window == window && IsNestedEditWindow(other, instance)) {
    QueueNotification(instance, kNotifyNestedWindowFocused, 0, 0);
  }
  // Open find and replace dialogs follow the focused editor.
  (void)SetFindTargetWindow(window, instance, nullptr);
}

void FocusLost(HWND window, CEditorInstance* instance, HWND other) {
  if (CaretBelongsHere(instance)) {
    (void)CompleteImeComposition(window, 1);  // what was composed stays when the focus goes
    DestroyOwnCaret(instance);
  }
  const bool stays_inside = IsControlOrChild(instance->top_control_window, other);
  // A text frame stays active when the focus goes to a window outside the control; it turns
  // inactive when the focus moves within the control or to no window.
  if (IsTextFrame(window) && (!other || stays_inside)) SetTextFrameActive(window, instance, false);
  if (stays_inside) {
    SelectionPositions positions = {};
    GetSelectionPositions(instance, &positions);
    // A move inside the control collapses the selection to the caret: anchor 5 and caret 9 become
    // 9 and 9. When the focus leaves the control, the selection is kept.
    if (positions.caret != positions.anchor) (void)SetSelectionRange(window, instance, positions.caret, positions.caret);
    QueueNotification(instance, QDN_CARETPARAGRAPHCHANGED, 0, 0);
    NotifyEditableRegionsAtCaret(window, instance, false);
  }
  if (!(instance->behaviour_options & kBehaviourFocusRedirected)) QueueNotification(instance, QDN_KILLFOCUS, 0, 0);
  if (IsTextFrame(window) && stays_inside) QueueNotification(instance, kNotifyTextFrameFocusStays, 0, 0);
  RunPendingParagraphCheck(window, instance, instance->caret.block, instance->caret.offset);
}

}  // namespace

bool IsHeaderFooterControlId(int id) {
  return id >= static_cast<int>(kFirstHeaderFooterControlId) && id <= static_cast<int>(kLastHeaderFooterControlId);
}

LRESULT HandleFocusChange(HWND window, CEditorInstance* instance, bool gained, HWND other) {
  // The comment pop-up commits when it loses the focus, instead of the usual handling.
  if (!gained && IsCommentPopup(window)) {
    CommitCommentPopup();
    return 0;
  }
  if (gained) {
    FocusGained(window, instance, other);
  } else {
    FocusLost(window, instance, other);
  }
  // Runs after either half, so the test below sees the selection as FocusLost left it: one that
  // was collapsed there no longer asks for the full redraw by itself.
  RepaintRangeFieldAtCaret(window, instance);
  // The highlight of a selection that is not collapsed changes with the focus.
  if (!SelectionIsCollapsed(instance) ||
      (instance->behaviour_options & kBehaviourRedrawCollapsed)) {
    (void)RedrawControl(window, nullptr, instance);
  }
  return 0;
}

}  // namespace qd
