#include "core/hosted_mode.h"

#include "core/instance_access.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr UINT kFirstMouseMessage = 512;
constexpr UINT kLastConvertedMouseMessage = 526;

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

LPARAM PointInTopWindow(HWND window, HWND top, LPARAM lparam) {
  POINT point = {static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
  MapWindowPoints(window, top, &point, 1);
  return static_cast<LPARAM>((static_cast<uint32_t>(point.y & 0xFFFF) << 16) | static_cast<uint32_t>(point.x & 0xFFFF));
}

}  // namespace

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
  LockedInstance top(instance->top_control_window);
  return top ? top->emulated_focus_window : nullptr;
}

bool IsFocusedWindow(HWND window, const CEditorInstance* instance) {
  if (instance) return GetFocusedWindow(instance) == window;
  LockedInstance own(window);
  if (!own) return GetFocus() == window;
  return GetFocusedWindow(own.get()) == window;
}

void SetEmulatedFocus(HWND window, const CEditorInstance* instance) {
  HWND old_window = nullptr;
  {
    LockedInstance top(instance->top_control_window);
    if (!top || top->emulated_focus_window == window) return;
    old_window = top->emulated_focus_window;
    top->emulated_focus_window = window;
  }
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
      return message >= kFirstMouseMessage && message <= 521;
  }
}

LRESULT ForwardInputToHost(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The top control is asked without our instance locked: it may send us messages.
  HostView view = ReadHostView(window);
  if (!view.top || view.top == window) return 0;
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

int HandleForwardedInput(HWND /*window*/, UINT* /*message*/, WPARAM* /*wparam*/, LPARAM* /*lparam*/,
                         LRESULT* result) {
  *result = 0;
  return 0;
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
