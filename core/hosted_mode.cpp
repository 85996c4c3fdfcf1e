/*
 * Routes keyboard, mouse and focus between an editor window, the top control above it and the
 * windows nested below it. Input going up passes through ForwardInputToHost, which asks the top
 * control; input relayed down enters HandleForwardedInput, which sends keys to the focused window
 * and mouse messages through RouteHostMouseMessage to the window under the point. The state behind
 * this is host_mode and top_control_window of each instance, the emulated focus kept in the top
 * control's instance, and one process-wide capture window. The routing code copies what it needs
 * out of a locked instance and unlocks before sending, because the receiver may call back into the
 * same window.
 */
#include "core/hosted_mode.h"

#include "core/instance_access.h"
#include "core/owner_road.h"
#include "edit/edit_timers.h"
#include "fields/field_services.h"
#include "objects/header_object_routing.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr UINT kFirstMouseMessage = 512;
constexpr UINT kLastConvertedMouseMessage = 526;

// The one window of the process that holds the mouse; all editor windows run on one thread,
// so it needs no lock.
HWND g_capture_window = nullptr;

// A copy of the two host fields, so that the lock can be dropped before messages are sent. The
// defaults, mode 0 and no top window, also stand for a window without an instance.
struct HostView {
  uint16_t host_mode = 0;
  HWND top = nullptr;
};

HostView ReadHostView(HWND window) {
  HostView view;
  LockedInstance instance(window);
  if (instance) {
    view.host_mode = instance->host_mode;
    view.top = instance->top_control_window;
  }
  return view;
}

// Both halves are read as signed 16-bit values, so a point left of or above the client area stays
// negative: 0xFFFB is -5, not 65531. With the window at (100, 50) in the top control, (-5, 10)
// becomes (95, 60), packed as 0x003C005F.
LPARAM PointInTopWindow(HWND window, HWND top, LPARAM lparam) {
  POINT point = {static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
  MapWindowPoints(window, top, &point, 1);
  return static_cast<LPARAM>((static_cast<uint32_t>(point.y & 0xFFFF) << 16) | static_cast<uint32_t>(point.x & 0xFFFF));
}

}  // namespace

// Only the low 16 bits of the mode are kept, and the value is not checked. Being its own top
// window, the caller's window is skipped by ForwardInputToHost and keeps the emulated focus in its
// own instance.
LRESULT SetHostMode(HWND window, WPARAM mode) {
  LockedInstance instance(window);
  if (!instance) return 0;
  instance->host_mode = static_cast<uint16_t>(mode & 0xFFFF);
  instance->top_control_window = window;
  return 1;
}

bool UsesEmulatedFocus(uint16_t host_mode) { return host_mode >= 2 && host_mode <= 4; }

HWND GetFocusedWindow(const CEditorInstance* instance) {
  if (!UsesEmulatedFocus(instance->host_mode)) return GetFocus();
  // The record lives in the top control, so all editors below it see the same focus. If that
  // window no longer has an instance, the answer is null.
  LockedInstance top(instance->top_control_window);
  return top ? top->emulated_focus_window : nullptr;
}

bool IsFocusedWindow(HWND window, const CEditorInstance* instance) {
  if (instance) return GetFocusedWindow(instance) == window;
  LockedInstance own(window);
  // A window that is not an editor has no host mode, so the system focus decides.
  if (!own) return GetFocus() == window;
  return GetFocusedWindow(own.get()) == window;
}

void SetEmulatedFocus(HWND window, const CEditorInstance* instance) {
  HWND old_window = nullptr;
  {
    LockedInstance top(instance->top_control_window);
    // Setting the same window again sends nothing, so the two focus messages mark real changes
    // only.
    if (!top || top->emulated_focus_window == window) return;
    old_window = top->emulated_focus_window;
    top->emulated_focus_window = window;
  }
  // The new window is already recorded and the lock released here, so a handler that asks for the
  // focus gets the new answer. The old window is told first, and each message names the other
  // window in wparam; either side may be null and is then skipped.
  if (old_window) SendMessageW(old_window, QDM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window) SendMessageW(window, QDM_SETFOCUS, reinterpret_cast<WPARAM>(old_window), 0);
}

void SetControlFocus(HWND window, const CEditorInstance* instance) {
  if (instance && UsesEmulatedFocus(instance->host_mode)) {
    SetEmulatedFocus(window, instance);
  } else {
    SetFocus(window);
  }
}

bool IsOfferedInput(UINT message) {
  switch (message) {
    case WM_CONTEXTMENU:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return true;
    default:
      // The range ends at WM_MBUTTONDBLCLK (521), so WM_MOUSEWHEEL (522) and later messages are
      // not offered.
      return message >= kFirstMouseMessage && message <= 521;
  }
}

LRESULT ForwardInputToHost(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The top control is asked without our instance locked: it may send us messages.
  HostView view = ReadHostView(window);
  // Without another window above there is nobody to ask; 0 lets the caller handle the input
  // itself.
  if (!view.top || view.top == window) return 0;
  // The record sits on this stack frame and is valid only until SendMessageW returns, so the
  // receiver must copy what it wants to keep.
  PreviewInputRecord record = {};
  record.message = message;
  record.wparam = wparam;
  record.lparam = message >= kFirstMouseMessage && message <= kLastConvertedMouseMessage
                      ? PointInTopWindow(window, view.top, lparam)
                      : lparam;
  record.identity = 0;
  record.window = window;
  return SendMessageW(view.top, QDM_PREVIEWINPUT, 0, reinterpret_cast<LPARAM>(&record));
}

bool IsRelayedInput(UINT message) {
  return (message >= QDM_HOSTKEYDOWN && message <= QDM_HOSTCONTEXTMENU) ||
         (message >= QDM_HOSTLBUTTONDBLCLK && message <= QDM_HOSTMOUSEWHEEL);
}

LRESULT SetControlCapture(HWND window, CEditorInstance* instance) {
  LRESULT result = 0;
  switch (instance->host_mode) {
    case 2:
      result = 0;
      break;
    case 3:
      result = 1;
      break;
    case 4:
      result = NotifyOwner(instance, QDM_HOSTSETCAPTURE, 0, 0);
      break;
    default:
      (void)SetCapture(window);
      result = 1;
      break;
  }
  // The window and the style bit are recorded in every mode, whatever the result. Where no system
  // capture is taken, this record alone makes RouteHostMouseMessage keep sending relayed mouse
  // messages to the window.
  g_capture_window = window;
  instance->style_options |= kStyleMouseCaptured;
  return result;
}

void ReleaseControlCapture(HWND window, CEditorInstance* instance) {
  // Both the system capture and the process-wide record are given up only if this window holds
  // them, so a late release cannot take the mouse from another window. The style bit is its own
  // and is cleared regardless.
  if (GetCapture() == window) ReleaseCapture();
  if (instance->host_mode == 4) (void)NotifyOwner(instance, QDM_HOSTRELEASECAPTURE, 0, 0);
  if (g_capture_window == window) g_capture_window = nullptr;
  instance->style_options &= ~kStyleMouseCaptured;
}

bool HasMouseCapture(const CEditorInstance* instance) { return (instance->style_options & kStyleMouseCaptured) != 0; }

HWND GetControlCaptureWindow() { return g_capture_window; }

void SetObjectCaptureWindow(HWND object) { g_capture_window = object; }

void ReleaseObjectCaptureWindow(HWND object) {
  if (g_capture_window == object) g_capture_window = nullptr;
}

bool IsControlOrChild(HWND control, HWND window) {
  if (!window || window == GetCommentPopupWindow()) return false;
  return window == control || IsChild(control, window);
}

namespace {

// The masks keep a negative x out of the upper half: (-1, 2) packs to 0x0002FFFF, whereas an
// unmasked -1 would overwrite y with ones. UnpackPoint restores the signs.
LPARAM PackPoint(POINT point) {
  return static_cast<LPARAM>((static_cast<uint32_t>(point.y & 0xFFFF) << 16) | static_cast<uint32_t>(point.x & 0xFFFF));
}

POINT UnpackPoint(LPARAM lparam) {
  return POINT{static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
}

// The answer 0 also serves HandleForwardedInput as the test for "not a relayed mouse message".
// QDM_HITTEST has no entry and is checked separately by the callers.
UINT MouseMessageFor(UINT relayed) {
  switch (relayed) {
    case QDM_HOSTLBUTTONUP: return WM_LBUTTONUP;
    case QDM_HOSTLBUTTONDOWN: return WM_LBUTTONDOWN;
    case QDM_HOSTMOUSEMOVE: return WM_MOUSEMOVE;
    case QDM_HOSTRBUTTONUP: return WM_RBUTTONUP;
    case QDM_HOSTRBUTTONDOWN: return WM_RBUTTONDOWN;
    case QDM_HOSTLBUTTONDBLCLK: return WM_LBUTTONDBLCLK;
    case QDM_HOSTRBUTTONDBLCLK: return WM_RBUTTONDBLCLK;
    case QDM_HOSTMOUSEWHEEL: return WM_MOUSEWHEEL;
    default: return 0;
  }
}

// The window that relayed keyboard input is passed to, null when this window takes it.
HWND KeyboardTarget(HWND window, const CEditorInstance* instance) {
  // An explicit input target comes before the focus in any mode; outside modes 2 to 4 it is the
  // only way to redirect keys.
  if (instance->input_target_window) return instance->input_target_window;
  HWND focused = UsesEmulatedFocus(instance->host_mode) ? GetFocusedWindow(instance) : nullptr;
  return focused && focused != window ? focused : nullptr;
}

int PassKeyboardInput(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  HWND target = nullptr;
  {
    LockedInstance instance(window);
    if (!instance) return 0;
    target = KeyboardTarget(window, instance.get());
  }
  // With no other target, 0 leaves the message to this window's own handling.
  if (!target) return 0;
  *result = SendMessageW(target, message, wparam, lparam);
  if (message == QDM_GETCARETSTATE && lparam != 0) {
    // The caret point comes back in the target's client pixels; the host asked this window.
    auto* state = reinterpret_cast<CaretStateRecord*>(lparam);
    POINT point = {state->caret_x, state->caret_y};
    MapWindowPoints(target, window, &point, 1);
    state->caret_x = point.x;
    state->caret_y = point.y;
  }
  return 1;
}

int HandleHostFocus(HWND window, WPARAM wparam, LRESULT* result) {
  // The focus change sends messages to both windows, so it runs on a copy of the host fields.
  CEditorInstance copy = {};
  {
    // SetControlFocus and GetFocusedWindow read just these two fields. If they come to read
    // another, it must be copied here too, or they will see zero.
    LockedInstance instance(window);
    if (!instance) return 0;
    copy.host_mode = instance->host_mode;
    copy.top_control_window = instance->top_control_window;
  }
  *result = 0;
  // 1 takes the focus, 2 and 3 drop it, and 4 asks which window has it. Any other value changes
  // nothing but still counts as handled, with the answer 0.
  switch (wparam) {
    case 1:
      SetControlFocus(window, &copy);
      break;
    case 2:
    case 3:
      SetControlFocus(nullptr, &copy);
      break;
    case 4:
      *result = reinterpret_cast<LRESULT>(GetFocusedWindow(&copy));
      break;
    default:
      break;
  }
  return 1;
}

// The window one level below `window` under the screen point, or `window` itself: the comment
// pop-up, the footnote editing window, the active header or footer, else the topmost object
// window (*hit 18 on its border). Only editor windows have levels below them. A disabled
// object is passed over, as direct input passes over it to the editor; hidden windows are
// not, since in hosted display nothing is shown.
HWND NestedWindowFromPoint(HWND window, POINT screen, int* hit) {
  *hit = kObjectHitInside;
  HWND header = nullptr;
  {
    LockedInstance instance(window);
    if (!instance) return window;
    header = instance->active_header_footer;
  }
  if (HWND nested = NestedFieldWindowFromPoint(window, screen)) return nested;
  // The handle was read under a lock that is now released, so the window may have gone since.
  if (header != nullptr && IsWindow(header)) {
    RECT place{};
    GetWindowRect(header, &place);
    if (PtInRect(&place, screen)) return header;
  }
  int object_hit = kObjectHitInside;
  HWND object = ObjectWindowFromPoint(window, screen, &object_hit);
  // Only an object window can report a border hit; for every other result *hit stays
  // kObjectHitInside.
  if (object == nullptr || object == window || !IsWindowEnabled(object)) return window;
  *hit = object_hit;
  return object;
}

// When this returns 0 with *message rewritten, the caller goes on with an ordinary mouse message
// for its own window: QDM_HOSTLBUTTONDOWN has become WM_LBUTTONDOWN, with wparam and lparam
// unchanged.
int HandleRelayedMouse(HWND window, UINT* message, WPARAM wparam, LPARAM* lparam, LRESULT* result) {
  if (*message == QDM_HITTEST && wparam == 0) return 0;
  bool captured = false;
  {
    LockedInstance instance(window);
    if (!instance) return 0;
    captured = HasMouseCapture(instance.get());
  }
  const UINT mouse = *message == QDM_HITTEST ? QDM_HITTEST : MouseMessageFor(*message);
  // While this window holds the mouse there is no search for nested windows, so a drag that passes
  // over an object stays with the editor that began it.
  if (captured) {
    *message = mouse;
    return 0;
  }
  if (RouteHostMouseMessage(window, mouse, wparam, UnpackPoint(*lparam), result)) return 1;
  *message = mouse;
  return 0;
}

}  // namespace

// The point arrives in client pixels of `window`. A live capture window gets the message outright;
// otherwise the nested windows are searched from the outside in. The answer 0 means that `window`
// itself is the target and nothing was sent.
int RouteHostMouseMessage(HWND window, UINT message, WPARAM wparam, POINT point, LRESULT* result) {
  HWND target = window;
  int hit = kObjectHitInside;
  HWND capture = g_capture_window;
  if (capture && IsWindow(capture)) {
    target = capture;
    // The auto-scroll step follows the pointer in the client pixels of the editor it scrolls.
    if (message == WM_MOUSEMOVE && RunningEditTimer() == kTimerObjectScroll) {
      POINT at = point;
      MapWindowPoints(window, EditTimerWindow(), &at, 1);
      RememberEditTimerPoint(at);
    }
    MapWindowPoints(window, capture, &point, 1);
  } else {
    POINT screen = point;
    ClientToScreen(window, &screen);
    // Each level of nested windows is asked in turn; one that yields itself ends the descent.
    constexpr int kMaxDepth = 8;
    // The depth limit bounds the search, and `hit` keeps the result of the last level entered. For
    // an object inside a header, the first pass yields the header and the second, asked of the
    // header, yields the object.
    for (int depth = 0; depth < kMaxDepth; ++depth) {
      int level_hit = kObjectHitInside;
      HWND next = NestedWindowFromPoint(target, screen, &level_hit);
      if (next == nullptr || next == target) break;
      target = next;
      hit = level_hit;
    }
    if (target != window) {
      point = screen;
      ScreenToClient(target, &point);
    }
  }
  if (target == window) return 0;
  if (hit == kObjectHitBorder) {
    // Non-client mouse messages carry screen coordinates, so the point is converted back. A
    // message for which NonClientMouseMessage gives 0 goes out unchanged in client pixels.
    if (const UINT non_client = NonClientMouseMessage(message)) {
      POINT screen = point;
      ClientToScreen(target, &screen);
      message = non_client;
      point = screen;
    }
  }
  *result = SendMessageW(target, message, wparam, PackPoint(point));
  // A hit test the target answers with 0 counts as unhandled, so the caller can still answer it;
  // other messages are done once sent.
  return message == QDM_HITTEST && *result == 0 ? 0 : 1;
}

int HandleForwardedInput(HWND window, UINT* message, WPARAM* wparam, LPARAM* lparam, LRESULT* result) {
  *result = 0;
  switch (*message) {
    case QDM_HOSTKEYDOWN:
    case QDM_HOSTCHAR:
    case QDM_GETCARETSTATE:
    case QDM_HOSTCONTEXTMENU:
      return PassKeyboardInput(window, *message, *wparam, *lparam, result);
    case QDM_HOSTFOCUS:
      return HandleHostFocus(window, *wparam, result);
    default:
      if (*message == QDM_HITTEST || MouseMessageFor(*message) != 0) {
        return HandleRelayedMouse(window, message, *wparam, lparam, result);
      }
      return 0;
  }
}

LRESULT HandleGetObject(HWND window, WPARAM wparam, LPARAM lparam) {
  HostView view = ReadHostView(window);
  if (view.host_mode != 1 || !view.top || view.top == window) return 0;
  // The identity of a nested text frame or header and footer window needs their models;
  // until they exist no nested window has one, and the answer is 0.
  const UINT identity = 0;
  if (identity == 0) return 0;
  PreviewInputRecord record = {WM_GETOBJECT, wparam, lparam, identity, window};
  return SendMessageW(view.top, QDM_PREVIEWINPUT, 0, reinterpret_cast<LPARAM>(&record));
}

}  // namespace qd
