// The USER test interface: the pump, the test clock and injected input.
//
// Injected input takes the road of real input: the key state changes first, then the
// message is posted to the queue of the calling thread's target window, so a test sees it
// after QdTestPump as a program's message loop would.
#include <cstdlib>

#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"
#include "qdwin/test_user.h"
#include "user/focus.h"
#include "user/keyboard_state.h"
#include "user/message_loop.h"
#include "user/message_send.h"
#include "user/thread_state.h"
#include "user/timers.h"
#include "user/window.h"
#include "user/window_class.h"
#include "user/window_geometry.h"

namespace qdwin::user {
namespace {

// Bounds QdTestPump, so a window that posts a new message for each one it handles cannot hang a
// test: the pump returns 100000 and leaves the rest queued.
constexpr UINT kPumpLimit = 100000;

// The last press, for double clicks. Touched by the injecting thread only.
struct ClickMemory {
  // Null before the first press and after a completed double click, so it matches no target.
  HWND hwnd = nullptr;
  UINT button = 0;
  ULONGLONG time = 0;
  POINT point{};
  bool non_client = false;
};
thread_local ClickMemory last_click;

// Messages carry the generic modifier code: VK_LSHIFT is posted as VK_SHIFT, while the key state
// and the scan code lookup still use the sided key.
UINT GenericKey(UINT vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}

// Falls back to the active window when nothing has the focus; to_active then makes InjectKey send
// the WM_SYSKEY form. Null when the thread has neither.
HWND KeyboardTarget(bool* to_active) {
  ThreadState& thread = CurrentThread();
  *to_active = !thread.focus;
  return thread.focus ? thread.focus : thread.active;
}

void InjectKey(UINT vk, UINT scan, bool down) {
  // Must be read before SetKeyDown: it becomes the "previously down" bit, so a second
  // QdTestKeyDown without a release looks like auto-repeat.
  bool was_down = IsKeyDown(vk);
  SetKeyDown(vk, down);
  UINT message_vk = GenericKey(vk);
  bool alt = IsKeyDown(VK_MENU), control = IsKeyDown(VK_CONTROL);
  bool to_active = false;
  HWND target = KeyboardTarget(&to_active);
  // The key state has changed even when no window gets the message.
  if (!target) return;
  // Alt together with Ctrl counts as ordinary typing (AltGr). The VK_MENU test covers the release
  // of Alt, when `alt` already reads false.
  bool system = (alt && !control) || message_vk == VK_MENU || message_vk == VK_F10 || to_active;
  UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  UINT code = scan ? scan : ScanCodeForKey(vk);
  // Repeat count 1 in the low word, scan code in bits 16 to 23. Scan code 0x1E gives 0x001E0001
  // for a first press and, with bits 30 and 31 added below, 0xC01E0001 for its release.
  LPARAM lparam = 1 | (static_cast<LPARAM>(code & 0xFF) << 16);
  if (IsExtendedKey(vk)) lparam |= 1 << 24;
  if (alt) lparam |= 1 << 29;
  if (!down || was_down) lparam |= 1 << 30;
  if (!down) lparam |= static_cast<LPARAM>(1u << 31);
  PostMessageW(target, message, message_vk, lparam);
}

// InjectMouse updates the key state before calling this, so a button down message includes its own
// button and a button up message does not.
WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (IsKeyDown(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (IsKeyDown(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (IsKeyDown(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (IsKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (IsKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

// The client message of a button: its WM_xBUTTONDOWN, then +1 up, +2 double click.
UINT ButtonBase(UINT button) {
  switch (button) {
    case VK_RBUTTON: return WM_RBUTTONDOWN;
    case VK_MBUTTON: return WM_MBUTTONDOWN;
    default: return WM_LBUTTONDOWN;
  }
}

// Client and non-client mouse messages run in the same order, so one subtraction converts any of
// them: 0x200 - 0xA0 = 0x160, and WM_LBUTTONDOWN 0x201 becomes WM_NCLBUTTONDOWN 0xA1.
constexpr UINT kNonClientOffset = WM_MOUSEMOVE - WM_NCMOUSEMOVE;

enum class MouseEvent { Move, Down, Up };

// Also records the press for the next call, so it must run once per button down and not for moves
// or releases.
bool IsDoubleClick(Window* target, UINT button, POINT p, bool non_client) {
  ULONGLONG now = GetTickCount64();
  // The system metrics give the full width and height of the rectangle around the first press,
  // hence the halves: a width of 4 allows 2 pixels to either side.
  bool near = std::abs(p.x - last_click.point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
              std::abs(p.y - last_click.point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  // Only client presses depend on CS_DBLCLKS; a caption, for example, gets double clicks whatever
  // the class style.
  bool wanted = non_client || (target->window_class->style & CS_DBLCLKS);
  bool again = last_click.hwnd == target->Handle() && last_click.button == button &&
               last_click.non_client == non_client && now - last_click.time <= GetDoubleClickTime() && near;
  if (wanted && again) {
    // Forgetting the pair makes a third quick press a single click again.
    last_click = ClickMemory{};
    return true;
  }
  last_click = ClickMemory{target->Handle(), button, now, p, non_client};
  return false;
}

// WM_MOUSEACTIVATE for a press in an inactive top-level window; true when the press is eaten.
bool ActivateForClick(Window* target, LRESULT hit, UINT message) {
  Window* top = TopLevelOf(target);
  if (!top || CurrentThread().active == top->Handle()) return false;
  LRESULT answer = SendTo(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->Handle()),
                          MAKELPARAM(static_cast<WORD>(hit), message));
  if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && top->life != Life::Dead) ActivateWindow(top, true);
  // An eaten press posts no button message and sends no WM_SETCURSOR, though the key state already
  // shows the button down.
  return answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
}

void InjectMouse(MouseEvent event, UINT button, int x, int y) {
  // Cursor and key state change before anything is sent, so the procedures called below already
  // see the new input.
  SetCursorPos(x, y);
  POINT p{x, y};
  if (event != MouseEvent::Move) SetKeyDown(button, event == MouseEvent::Down);
  ThreadState& thread = CurrentThread();
  // A capturing window takes the event wherever the pointer is, without a hit test and as client
  // input.
  Window* target = LiveWindow(thread.capture);
  LRESULT hit = HTCLIENT;
  if (!target) {
    target = WindowAtScreenPoint(p);
    if (!target) return;
    hit = SendTo(target, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    // A transparent child (a static) lets the press through to the window beneath it, its
    // parent, which gets it with the keys held like any other.
    while (hit == HTTRANSPARENT && (target->style & WS_CHILD) != 0 && target->parent != nullptr &&
           !target->parent->IsDesktop()) {
      target = target->parent;
      hit = SendTo(target, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    }
  }
  // The sends below run window procedures that may destroy the target; the reference keeps the
  // object readable so that alive() can tell.
  WindowRef hold(target);
  UINT client_message = event == MouseEvent::Move ? WM_MOUSEMOVE
                        : event == MouseEvent::Down ? ButtonBase(button) : ButtonBase(button) + 1;
  if (event == MouseEvent::Down && ActivateForClick(target, hit, client_message)) return;
  if (!hold.alive()) return;
  // Read afresh, since a procedure may have taken the capture during activation. No WM_SETCURSOR
  // goes out while the mouse is captured.
  if (!thread.capture) {
    SendTo(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target->Handle()),
           MAKELPARAM(static_cast<WORD>(hit), client_message));
    if (!hold.alive()) return;
  }
  bool non_client = hit != HTCLIENT;
  // Added before the non-client conversion, so it serves both families: 0x201 becomes 0x203, or
  // 0xA3 outside the client area.
  if (event == MouseEvent::Down && IsDoubleClick(target, button, p, non_client)) client_message += 2;
  if (non_client) {
    // Non-client messages carry the hit code in place of the key flags, and screen coordinates.
    PostMessageW(target->Handle(), client_message - kNonClientOffset, static_cast<WPARAM>(hit), MAKELPARAM(x, y));
    return;
  }
  // With the client origin at (100, 50), a captured event at (90, 60) is posted as (-10, 10); each
  // half of the LPARAM is a signed 16-bit value.
  POINT origin = ClientOrigin(*target);
  PostMessageW(target->Handle(), client_message, MouseKeyFlags(), MAKELPARAM(x - origin.x, y - origin.y));
}

}  // namespace
}  // namespace qdwin::user

using namespace qdwin::user;

// Returns the number of messages dispatched, including any WM_CHAR that TranslateMessage posts on
// the way; WM_QUIT ends the pump uncounted.
QDWIN_API UINT QdTestPump(void) {
  UINT count = 0;
  MSG msg;
  MessageFilter all;
  while (count < kPumpLimit && PeekOnce(all, true, &msg)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // left for the program's own loop
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++count;
  }
  return count;
}

// Moves the clock from one due time to the next instead of jumping, because a late timer fires
// just once. A 100 ms timer advanced by 250 fires at 100 and 200, then the clock goes to 250. The
// manual clock stays on afterwards.
QDWIN_API UINT QdTestAdvanceTime(DWORD milliseconds) {
  QdTestUseManualClock(TRUE);
  ULONGLONG target = GetTickCount64() + milliseconds;
  // Work already waiting is handled before time moves, and may itself set or kill timers.
  UINT count = QdTestPump();
  ULONGLONG due = 0;
  while (NextTimerDue(&due) && due <= target) {
    ULONGLONG now = GetTickCount64();
    if (due > now) QdTestAdvanceClock(static_cast<DWORD>(due - now));
    count += QdTestPump();
    ULONGLONG next = 0;
    // Without this exit the loop would spin when the pump stops short of the timer, as it does on
    // a WM_QUIT.
    if (NextTimerDue(&next) && next <= GetTickCount64()) break;  // a timer that cannot fire now
  }
  ULONGLONG now = GetTickCount64();
  if (target > now) QdTestAdvanceClock(static_cast<DWORD>(target - now));
  return count + QdTestPump();
}

QDWIN_API void QdTestKeyDown(UINT virtual_key, UINT scan_code) { InjectKey(virtual_key, scan_code, true); }
QDWIN_API void QdTestKeyUp(UINT virtual_key, UINT scan_code) { InjectKey(virtual_key, scan_code, false); }

// Both messages are queued before the program handles either.
QDWIN_API void QdTestKeyPress(UINT virtual_key) {
  InjectKey(virtual_key, 0, true);
  InjectKey(virtual_key, 0, false);
}

// Posts the character alone: no WM_KEYDOWN comes before it and the key state is untouched.
QDWIN_API void QdTestChar(WCHAR character) {
  bool to_active = false;
  HWND target = KeyboardTarget(&to_active);
  if (target) PostMessageW(target, WM_CHAR, character, 1);
}

QDWIN_API void QdTestSetKeyboardLayout(HKL layout) { SetCurrentLayout(layout); }
QDWIN_API void QdTestFailKeyboardLayoutLoads(BOOL fail) { FailLayoutLoads(fail != FALSE); }
QDWIN_API void QdTestResetKeyboardLayouts(void) { ResetLayouts(); }

QDWIN_API void QdTestMouseMove(int x, int y) { InjectMouse(MouseEvent::Move, 0, x, y); }
QDWIN_API void QdTestMouseButtonDown(UINT button, int x, int y) { InjectMouse(MouseEvent::Down, button, x, y); }
QDWIN_API void QdTestMouseButtonUp(UINT button, int x, int y) { InjectMouse(MouseEvent::Up, button, x, y); }

// Goes to the window under the pointer, else to the focus, and ignores the capture. Position is in
// screen coordinates, and a delta of -120 travels as 0xFF88 in the high word.
QDWIN_API void QdTestMouseWheel(int delta, int x, int y) {
  SetCursorPos(x, y);
  Window* target = WindowAtScreenPoint(POINT{x, y});
  HWND hwnd = target ? target->Handle() : CurrentThread().focus;
  if (!hwnd) return;
  PostMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeyFlags(), static_cast<WORD>(static_cast<SHORT>(delta))),
               MAKELPARAM(x, y));
}

// Forgetting the last press keeps the next test's first click from pairing with it. Focus, capture
// and queued messages stay as they are.
QDWIN_API void QdTestResetInput(void) {
  ClearKeyboardState();
  last_click = ClickMemory{};
  SetCursorPos(0, 0);
}
