// QD_WndProc: the window procedure of the class "QD34" and the only entrance of per-window
// work. Input is first offered to the top control window and relayed host input mapped;
// a few messages are answered here; all others take the common road (ProcessControlMessage).
// WM_CREATE allocates the instance and WM_DESTROY frees it, keeping the window count.
#include "core/window_procedure.h"

#include "core/errors.h"
#include "core/hosted_mode.h"
#include "core/instance_access.h"
#include "core/message_road.h"
#include "core/module_startup.h"
#include "core/process_windows.h"
#include "core/window_frame.h"
#include "core/window_helpers.h"
#include "edit/edit_timers.h"
#include "edit/input_services.h"
#include "edit/typed_char_buffer.h"
#include "fields/field_services.h"
#include "objects/object_lifetime.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "layout/deferred_placement.h"
#include "layout/layout_bits.h"
#include "layout/update_area.h"
#include "render/header_footer_windows.h"
#include "render/visual_theme.h"

namespace qd {
namespace {

constexpr UINT kEmGetSel = 176;
constexpr UINT kEmSetSel = 177;
constexpr UINT kEmReplaceSel = 194;
constexpr UINT kFirstDragEvent = 1939;
constexpr UINT kLastDragEvent = 1942;
constexpr LRESULT kDialogCode = 0x89;  // DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS
constexpr int32_t kPackedLimit = 65535;

bool HasInstance(HWND window) { return GetInstanceHandle(window) != nullptr; }

LRESULT OnCreate(HWND window, LPARAM lparam) {
  HGLOBAL handle = GlobalAlloc(GHND, sizeof(CEditorInstance));
  if (!handle) return -1;
  SetWindowLongPtrW(window, kInstanceSlot, reinterpret_cast<LONG_PTR>(handle));
  PrepareFirstWindow();
  const LRESULT result = ProcessControlMessage(window, WM_CREATE, 0, lparam);
  if (result == -1) {
    // The instance owns nothing after a failed creation; the window goes without one, so
    // its WM_DESTROY neither counts nor frees.
    SetWindowLongPtrW(window, kInstanceSlot, 0);
    GlobalFree(handle);
    return -1;
  }
  CountCreatedWindow();
  return result;
}

LRESULT OnDestroy(HWND window, WPARAM wparam, LPARAM lparam) {
  HGLOBAL handle = GetInstanceHandle(window);
  if (!handle) return DefWindowProcW(window, WM_DESTROY, wparam, lparam);
  DropTypedCharacters(window);
  ReleaseEditTimerOf(window);
  const LRESULT result = ProcessControlMessage(window, WM_DESTROY, wparam, lparam);
  SetWindowLongPtrW(window, kInstanceSlot, 0);
  // A message of this window still running holds the block; the last one frees it.
  if ((GlobalFlags(handle) & GMEM_LOCKCOUNT) == 0) GlobalFree(handle);
  CountDestroyedWindow();
  return result;
}

LRESULT GetSel(HWND window, WPARAM wparam, LPARAM lparam) {
  int32_t pair[2] = {0, 0};  // caret, anchor
  if (SendMessageW(window, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(pair)) == 0) return 0;
  const int32_t caret = pair[0];
  const int32_t anchor = pair[1];
  if (auto* start = reinterpret_cast<int32_t*>(wparam)) *start = anchor;
  if (auto* end = reinterpret_cast<int32_t*>(lparam)) *end = caret;
  if (caret < 0 || anchor < 0 || caret > kPackedLimit || anchor > kPackedLimit) return -1;
  return static_cast<LRESULT>((static_cast<uint32_t>(caret) << 16) | static_cast<uint32_t>(anchor));
}

LRESULT SetSel(HWND window, WPARAM wparam, LPARAM lparam) {
  int32_t pair[2] = {static_cast<int32_t>(lparam), static_cast<int32_t>(wparam)};  // {end, start}
  return SendMessageW(window, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
}

LRESULT SetWindowRect(HWND window, WPARAM wparam, LPARAM lparam) {
  const auto* rect = reinterpret_cast<const RECT*>(lparam);
  if (!rect) return 0;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (wparam == 0) flags |= SWP_NOREDRAW;
  SetWindowPos(window, nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, flags);
  return 0;
}

LRESULT GetHeaderFooter(HWND window, WPARAM wparam) {
  const auto section = static_cast<uint16_t>((wparam >> 16) & 0xFFFF);
  if (section == 0 || section == 0xFFFF) return 0;
  LockedInstance instance(window);
  if (!instance) return 0;
  HWND found = GetHeaderFooterWindow(window, instance.get(), section, static_cast<uint16_t>(wparam & 0xFFFF));
  return reinterpret_cast<LRESULT>(found);
}

// Clipboard commands take the road only for the window with the focus, its objects and its
// headers and footers, or when wParam forces it.
bool TakesClipboardCommand(HWND window, WPARAM wparam) {
  if (wparam == 1) return true;
  LockedInstance instance(window);
  if (!instance) return false;
  if (IsFocusedWindow(window, instance.get())) return true;
  HWND focused = GetFocusedWindow(instance.get());
  if (!focused) return false;
  if (IsObjectWindowOf(window, focused)) return true;
  const int id = GetDlgCtrlID(focused);
  return id >= 32778 && id <= 32783;
}

bool IsTranslatedKey(UINT message) {
  return message == WM_KEYDOWN || message == WM_CHAR || message == QDM_HOSTKEYDOWN || message == QDM_HOSTCHAR ||
         message == QDM_HOSTCONTEXTMENU || message == 2132 || message == 2133;
}

// A new system theme: in page view the window's theme object reads it again and the window
// is drawn anew with its colours.
void OnThemeChanged(HWND window) {
  LockedInstance instance(window);
  if (!instance) return;
  (void)RefreshThemeOnChange(instance.get());
  if (instance->visual_theme != nullptr && (instance->view_mode & layout_bits::kViewPageView) != 0) {
    (void)RedrawControl(window, nullptr, instance.get());
  }
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Page placement deferred while typing is finished before any other message.
  const TypingRoadScope road(SettlePlacementForMessage(window, message, wparam, lparam) ? window : nullptr);
  if (IsTranslatedKey(message)) {
    int go_on = 1;
    const LRESULT translated = TranslateKeyMessage(window, &message, &wparam, &lparam, &go_on);
    if (!go_on) return translated;
    SettleTranslatedKey(message);
    if (message == WM_CHAR && lparam != 0) {
      // The typed string is the thread's delivery buffer: a nested delivery may reuse it.
      WCHAR typed[11] = {};
      const auto* text = reinterpret_cast<const WCHAR*>(lparam);
      for (int i = 0; i < 10 && text[i] != 0; ++i) typed[i] = text[i];
      return ProcessControlMessage(window, message, wparam, reinterpret_cast<LPARAM>(typed));
    }
    return ProcessControlMessage(window, message, wparam, lparam);
  }
  if (FlushesTypedCharacters(message)) FlushTypedCharacters(window);
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, lparam);
    case WM_DESTROY:
      return OnDestroy(window, wparam, lparam);
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      (void)HandlePopupOwnerDraw(window, message, wparam, lparam);
      return ProcessControlMessage(window, message, wparam, lparam);
    case WM_NOTIFY:
      ApplyCalendarDate(window, lparam);
      return ProcessControlMessage(window, message, wparam, lparam);
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
      if (TakesClipboardCommand(window, wparam)) return ProcessControlMessage(window, message, wparam, lparam);
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_THEMECHANGED:
      OnThemeChanged(window);
      return ProcessControlMessage(window, message, wparam, lparam);
    case WM_NCCREATE:
      ConvertRtlLayoutToRtlReading(window);
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_NCDESTROY:
      if (GetWindowLongPtrW(window, kOleDocumentSlot) != 0) ReleaseOleDocument(window);
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_NCCALCSIZE:
      return CalcFrameClientRect(window, wparam, lparam);
    case WM_CLOSE:
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_ACTIVATEAPP:
    case WM_DELETEITEM:
      return 0;
    case WM_GETDLGCODE:
      return kDialogCode;
    case WM_GETOBJECT:
      return HandleGetObject(window, wparam, lparam);
    case kEmGetSel:
      return GetSel(window, wparam, lparam);
    case kEmSetSel:
      return SetSel(window, wparam, lparam);
    case kEmReplaceSel:
      return ProcessControlMessage(window, QDM_REPLACESEL, wparam, lparam);
    case QDM_SETWINDOWRECT:
      return SetWindowRect(window, wparam, lparam);
    case QDM_IDENTIFY:
      return QD_IDENTIFY_ANSWER;
    case QDM_GETOBJECTWINDOW:
      return reinterpret_cast<LRESULT>(GetObjectWindow(static_cast<uint16_t>(wparam)));
    case QDM_GETHEADERFOOTERWINDOW:
      return GetHeaderFooter(window, wparam);
    case QDM_SETHOSTMODE:
      return SetHostMode(window, wparam);
    default:
      break;
  }
  if (message >= kFirstDragEvent && message <= kLastDragEvent) {
    return static_cast<LRESULT>(HandleDragMessage(window, message, wparam, lparam));
  }
  if (HasInstance(window)) return ProcessControlMessage(window, message, wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Relayed input first: a relayed mouse message that stays here is offered to the top
  // control as the ordinary message it became.
  if (IsRelayedInput(message)) {
    LRESULT result = 0;
    if (HandleForwardedInput(window, &message, &wparam, &lparam, &result)) return result;
  }
  if (IsOfferedInput(message) && ForwardInputToHost(window, message, wparam, lparam) != 0) return 0;
  return HandleMessage(window, message, wparam, lparam);
}

}  // namespace
}  // namespace qd

QD_EXPORT LRESULT QD_WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Handlers catch their own errors; nothing may cross into the host.
  try {
    return qd::WindowProcedure(window, message, wparam, lparam);
  } catch (const qd::ErrorException& error) {
    qd::ReportError(window, error.code);
  } catch (...) {
  }
  return 0;
}
