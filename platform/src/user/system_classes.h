// The system classes of the window manager: the dialog class "#32770", the standard controls
// and the common controls. They are registered once, on the first class lookup, as global
// classes of no module, so every module finds them by name.
//
// Every control keeps its state in a heap record whose pointer sits in its first window slot
// (ControlSlot); the record is made at WM_NCCREATE and freed at WM_NCDESTROY.
#pragma once

#include <cstring>

#include "qdwin/controls.h"
#include "qdwin/gdi.h"

namespace qdwin::user {

void EnsureSystemClasses();
// Enter in a dialog: WM_COMMAND for the focused push button, else the default button.
void PressDefaultButton(HWND dialog);

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK MonthCalendarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

constexpr int kControlSlotBytes = 16;

// The control's state record, or null before WM_NCCREATE and after WM_NCDESTROY.
template <typename State>
State* ControlState(HWND hwnd) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, 0));
}

// Makes the record at WM_NCCREATE, frees it at WM_NCDESTROY; the record of every other
// message. Null only when the window has no slot (a subclassed foreign window).
template <typename State>
State* ControlStateFor(HWND hwnd, UINT message) {
  if (message == WM_NCCREATE) {
    auto* state = new State();
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    return state;
  }
  State* state = ControlState<State>(hwnd);
  if (message == WM_NCDESTROY && state != nullptr) {
    SetWindowLongPtrW(hwnd, 0, 0);
    delete state;
    return nullptr;
  }
  return state;
}

// WM_COMMAND notification to the control's parent.
inline void NotifyParent(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// The font a control draws with: the one given by WM_SETFONT, else the system font.
inline HFONT ControlFont(HWND control) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace qdwin::user
