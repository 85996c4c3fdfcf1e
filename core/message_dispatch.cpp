/*
 * Decides who answers a message once the instance is locked. DispatchControlMessage offers it
 * first to DispatchConditional, which reports through its handled flag, since a result of 0 is a
 * valid answer. What remains is checked against the retired list, then looked up in the family
 * table, and goes to DefWindowProcW if no family owns it. Character input passes a chain of gates,
 * GateChar to GateKeyDown to GateReadOnly, and each may swallow it by returning 0 before
 * HandleInputMessage sees it.
 */
#include "core/message_dispatch.h"

#include "core/error_codes.h"
#include "core/message_families.h"
#include "core/message_tables.h"
#include "core/notifications.h"
#include "fields/comment_popup.h"
#include "fields/footnote_notices.h"
#include "fields/field_services.h"
#include "objects/object_lifetime.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "render/header_footer_messages.h"
#include "render/header_footer_windows.h"
#include "render/paint_control.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourReadOnly = 0x1;
constexpr uint32_t kBehaviourObjectSelected = 0x8000;
constexpr uint32_t kBehaviourInactiveFrame = 0x20000;
constexpr uint32_t kBehaviourHostedDisplay = 0x200000;
constexpr uint16_t kStateComposing = 0x1;
constexpr UINT kAnsweredZero = 1242;
constexpr UINT kFontDialog = 1178;
constexpr UINT kParagraphDialogs[] = {1182, 1306, 1307};
// The frame painter draws for WM_PRINT when this bit of lParam is set.
constexpr LPARAM kPrintFrameBit = 2;

// A message missing from this list still opens its dialog, but the host gets no QDN_DIALOGOPENING
// for it.
bool OpensDialog(UINT message) {
  if (message == kFontDialog) return true;
  for (UINT m : kParagraphDialogs) {
    if (m == message) return true;
  }
  return false;
}

// WM_LBUTTONUP, and WM_KEYDOWN and WM_CHAR after their own checks.
LRESULT GateReadOnly(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (instance->behaviour_options & kBehaviourReadOnly) return 0;
  return HandleInputMessage(window, message, wparam, lparam, instance);
}

// WM_CHAR ends up here as well, so a selected object or a running composition blocks characters
// and keys alike.
LRESULT GateKeyDown(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if ((instance->behaviour_options & kBehaviourObjectSelected) || (instance->state_bits & kStateComposing)) return 0;
  return GateReadOnly(window, message, wparam, lparam, instance);
}

LRESULT GateChar(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  // On this road lParam of WM_CHAR is a pointer to the characters or 0, not the key data Windows
  // normally puts there; anything else would be read as an address.
  const auto* characters = reinterpret_cast<const WCHAR*>(lparam);
  const WCHAR first = characters ? characters[0] : 0;
  // Tab has to be caught before GateKeyDown, which drops all input while an object is selected.
  if ((instance->behaviour_options & kBehaviourObjectSelected) && first == 9) {
    SelectNextObject(window, instance);
    return 0;
  }
  if (!IsSelectionEditable(instance)) {
    // The conditional covers both comparisons: tab and space give 4, any other character or none
    // gives 0.
    const uint32_t flags = first == 9 || first == 32 ? 4 : 0;
    if (!CanEditFormFieldAt(instance, flags)) return 0;
  }
  // An editable form field lifts only the selection check above; the object, composition and
  // read-only tests still apply.
  return GateKeyDown(window, message, wparam, lparam, instance);
}

LRESULT Print(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const bool own_top = instance->top_control_window == window;
  if (own_top && (instance->host_mode == 0 || instance->host_mode == 2)) {
    return PaintControl(window, instance, reinterpret_cast<HDC>(wparam), nullptr);
  }
  // For a print request that includes the client area, DefWindowProcW sends WM_PRINTCLIENT back to
  // the window, so the content is drawn by a nested pass through this dispatcher.
  const LRESULT result = DefWindowProcW(window, WM_PRINT, wparam, lparam);
  if (lparam & kPrintFrameBit) PaintBorder(window, instance, reinterpret_cast<HDC>(wparam));
  return result;
}

LRESULT PrintClientRect(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  // The control is painted first so that the pop-up lies over it, and the control's result is the
  // one returned.
  const LRESULT result =
      PaintControl(window, instance, reinterpret_cast<HDC>(wparam), reinterpret_cast<const RECT*>(lparam));
  // In hosted display the host paints the comment pop-up with its owner.
  if (GetCommentPopupWindow() != nullptr && (instance->behaviour_options & kBehaviourHostedDisplay) != 0) {
    PaintCommentPopup(window, instance, reinterpret_cast<HDC>(wparam), reinterpret_cast<const RECT*>(lparam));
  }
  return result;
}

// The messages whose family depends on a condition; *handled false for all others.
LRESULT DispatchConditional(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                            bool* handled) {
  *handled = true;
  switch (message) {
    case WM_PAINT:
      // DefWindowProcW validates the update region; returning 0 without that would make Windows
      // send WM_PAINT again and again. WM_PRINTCLIENT has no such region and can simply be
      // answered.
      if (instance->behaviour_options & kBehaviourInactiveFrame) return DefWindowProcW(window, message, wparam, lparam);
      return PaintControl(window, instance, nullptr, nullptr);
    case WM_PRINTCLIENT:
      if (instance->behaviour_options & kBehaviourInactiveFrame) return 0;
      return PaintControl(window, instance, reinterpret_cast<HDC>(wparam), nullptr);
    case WM_PRINT:
      return Print(window, wparam, lparam, instance);
    case QDM_PRINTCLIENTRECT:
      return PrintClientRect(window, wparam, lparam, instance);
    case WM_CHAR:
      return GateChar(window, message, wparam, lparam, instance);
    case WM_KEYDOWN:
      return GateKeyDown(window, message, wparam, lparam, instance);
    case WM_LBUTTONUP:
      return GateReadOnly(window, message, wparam, lparam, instance);
    case WM_CLEAR:
      if (IsSelectionEditable(instance) || CanEditCurrentFormField(instance)) {
        return HandleClearMessage(window, message, wparam, lparam, instance);
      }
      return 0;
    case WM_COMMAND:
    case QDM_MENUCOMMAND:
      // With WM_COMMAND, lParam names the sending control. The editor's own sub-windows are tested
      // first because every other non-zero lParam goes to the object family below. Menu and
      // accelerator commands carry 0 and reach the context-menu family.
      if (message == WM_COMMAND && IsFootnoteEditWindowOf(instance, reinterpret_cast<HWND>(lparam))) {
        return OnFootnoteWindowNotify(window, instance, wparam, reinterpret_cast<HWND>(lparam));
      }
      if (message == WM_COMMAND && IsCommentPopup(reinterpret_cast<HWND>(lparam))) {
        // Outside hosted display the pop-up's notification is swallowed, so it cannot be mistaken
        // for one from an embedded object.
        if ((instance->behaviour_options & kBehaviourHostedDisplay) == 0) return 0;
        return OnCommentPopupNotify(window, instance, reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      }
      if (message == WM_COMMAND && lparam != 0 && IsHeaderFooterWindowOf(window, reinterpret_cast<HWND>(lparam))) {
        return RelayHeaderFooterNotification(window, instance, wparam, reinterpret_cast<HWND>(lparam));
      }
      if (lparam != 0) return HandleObjectMessage(window, message, wparam, lparam, instance);
      return HandleContextMenuMessage(window, message, wparam, 0, instance);
    case WM_NULL:
    // Returning 0 for WM_ERASEBKGND tells Windows that the background was not erased, so painting
    // has to cover it.
    case WM_ERASEBKGND:
    case kAnsweredZero:
      return 0;
    default:
      *handled = false;
      return 0;
  }
}

}  // namespace

LRESULT DispatchControlMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  bool handled = false;
  const LRESULT result = DispatchConditional(window, message, wparam, lparam, instance, &handled);
  if (handled) return result;
  // Tested before the family lookup, so a retired id lying inside a family's range is reported and
  // never reaches the handler.
  if (IsRetiredMessage(message)) {
    ReportError(window, core_errors::kUnsupportedMessage);
    return 0;
  }
  MessageHandler handler = FindMessageFamily(message);
  if (!handler) return DefWindowProcW(window, message, wparam, lparam);
  // The host hears of a built-in dialog before it opens.
  if (OpensDialog(message)) (void)SendNotification(window, QDN_DIALOGOPENING, 0, 0);
  return handler(window, message, wparam, lparam, instance);
}

}  // namespace qd
