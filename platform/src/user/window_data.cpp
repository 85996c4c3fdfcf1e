// Window data: the GWL_/GWLP_ fields and the window extra bytes.
//
// An extra-bytes index must leave room for the whole value inside cbWndExtra, else the call
// answers 0 with ERROR_INVALID_INDEX. The 32-bit calls refuse the pointer fields, as 64-bit
// Windows does. A style change sends WM_STYLECHANGING (the new style is editable) and
// WM_STYLECHANGED.
#include <cstring>

#include "qdwin/kernel.h"
#include "user/message_send.h"
#include "user/window.h"

namespace qdwin::user {
namespace {

// Reads and writes a window's fields and extra bytes for the four window-long calls. A
// non-negative index addresses the extra bytes, checked by ExtraBytesFit before ReadExtra or
// WriteExtra touches them; with 12 extra bytes a LONG_PTR fits at index 4 but not at 5. A negative
// index goes through the switches in ReadField and WriteField, which report an unknown one through
// ok. The setters return the former value. Changing a style runs message handlers, so the window
// can die inside such a call.
template <typename T>
bool ExtraBytesFit(const Window& window, int index) {
  return index >= 0 && static_cast<size_t>(index) + sizeof(T) <= window.extra.size();
}

template <typename T>
T ReadExtra(const Window& window, int index) {
  T value;
  // Copied bytewise because the index need not be aligned for T. The caller must have checked the
  // index with ExtraBytesFit for the same T.
  std::memcpy(&value, window.extra.data() + index, sizeof(T));
  return value;
}

template <typename T>
T WriteExtra(Window& window, int index, T value) {
  T old = ReadExtra<T>(window, index);
  std::memcpy(window.extra.data() + index, &value, sizeof(T));
  return old;
}

DWORD ChangeStyle(Window* window, int index, DWORD value) {
  DWORD& field = index == GWL_STYLE ? window->style : window->ex_style;
  STYLESTRUCT change{field, value};
  // The reference keeps the object readable after a handler destroys the window; alive() then
  // tells whether it may still be changed.
  WindowRef hold(window);
  SendTo(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  if (!hold.alive()) return change.styleOld;
  // Read again, since the WM_STYLECHANGING handler may itself have changed the field. What gets
  // stored is change.styleNew, with the handler's edits, rather than the value passed in.
  DWORD old = field;
  field = change.styleNew;
  SendTo(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  return old;
}

LONG_PTR ReadField(Window* window, int index, bool* ok) {
  *ok = true;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
      if (window->IsChild()) return reinterpret_cast<LONG_PTR>(HandleOf(window->parent));
      return reinterpret_cast<LONG_PTR>(HandleOf(window->owner));
    case GWLP_ID: return static_cast<LONG_PTR>(window->id);
    // Passing through LONG sign-extends: a style with WS_POPUP, 0x80000000, comes back negative in
    // the 64-bit result.
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->ex_style);
    case GWLP_USERDATA: return window->user_data;
    default: break;
  }
  *ok = false;
  return 0;
}

LONG_PTR WriteField(Window* window, int index, LONG_PTR value, bool* ok) {
  *ok = true;
  switch (index) {
    case GWLP_WNDPROC: {
      LONG_PTR old = reinterpret_cast<LONG_PTR>(window->procedure);
      window->procedure = reinterpret_cast<WNDPROC>(value);
      return old;
    }
    case GWLP_HINSTANCE: {
      LONG_PTR old = reinterpret_cast<LONG_PTR>(window->instance);
      window->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    }
    case GWLP_HWNDPARENT: {
      LONG_PTR old = reinterpret_cast<LONG_PTR>(HandleOf(window->IsChild() ? window->parent : window->owner));
      if (!window->IsChild()) {
        Window* owner = LiveWindow(reinterpret_cast<HWND>(value));
        // The owner is kept as a top-level window, so a child given here is replaced by the
        // top-level window above it. Null, a dead handle or the desktop clears the owner.
        window->owner = owner && !owner->IsDesktop() ? TopLevelOf(owner) : nullptr;
      }
      return old;
    }
    case GWLP_ID: {
      LONG_PTR old = static_cast<LONG_PTR>(window->id);
      window->id = static_cast<UINT_PTR>(value);
      return old;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE:
      return static_cast<LONG>(ChangeStyle(window, index, static_cast<DWORD>(value)));
    case GWLP_USERDATA: {
      LONG_PTR old = window->user_data;
      window->user_data = value;
      return old;
    }
    default: break;
  }
  *ok = false;
  return 0;
}

// These fields hold pointer-sized values that a 32-bit LONG would cut in half, so GetWindowLongW
// and SetWindowLongW check here before they reach ReadField or WriteField.
bool IsPointerField(int index) { return index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT; }

}  // namespace
}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return 0;
  if (index >= 0) {
    if (ExtraBytesFit<LONG_PTR>(*window, index)) return ReadExtra<LONG_PTR>(*window, index);
  } else {
    bool ok;
    LONG_PTR value = ReadField(window, index, &ok);
    if (ok) return value;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

QDWIN_API LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return 0;
  if (index >= 0) {
    if (ExtraBytesFit<LONG_PTR>(*window, index)) return WriteExtra<LONG_PTR>(*window, index, value);
  } else {
    bool ok;
    LONG_PTR old = WriteField(window, index, value, &ok);
    if (ok) return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

QDWIN_API LONG GetWindowLongW(HWND hwnd, int index) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return 0;
  if (index >= 0) {
    // Only four bytes must fit here, so with 12 extra bytes index 8 works, though
    // GetWindowLongPtrW refuses it.
    if (ExtraBytesFit<LONG>(*window, index)) return ReadExtra<LONG>(*window, index);
  } else if (!IsPointerField(index)) {
    bool ok;
    LONG_PTR value = ReadField(window, index, &ok);
    if (ok) return static_cast<LONG>(value);
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

QDWIN_API LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return 0;
  if (index >= 0) {
    if (ExtraBytesFit<LONG>(*window, index)) return WriteExtra<LONG>(*window, index, value);
  } else if (!IsPointerField(index)) {
    bool ok;
    // Styles are bit sets and are widened without sign, so 0x80000000 stays 0x80000000. An ID or
    // user data value is sign-extended, so -1 is passed on as a 64-bit -1.
    LONG_PTR old = WriteField(window, index, index == GWL_STYLE || index == GWL_EXSTYLE
                                                 ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                 : static_cast<LONG_PTR>(value), &ok);
    if (ok) return static_cast<LONG>(old);
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}
