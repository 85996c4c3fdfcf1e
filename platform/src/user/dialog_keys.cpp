// IsDialogMessageW, GetNextDlgTabItem and GetNextDlgGroupItem: the keyboard interface of a
// dialog that a message loop offers its messages to.
//
// Tab and Shift+Tab move the focus between the visible, enabled WS_TABSTOP controls in z
// order, wrapping, and go into child dialogs that are control parents (DS_CONTROL pages) as
// if their controls were the dialog's own. The arrow keys move inside a group (a WS_GROUP
// control and those after it up to the next WS_GROUP), clicking a radio button they reach.
// Enter presses the focused push button or the default button, Escape sends IDCANCEL, and a
// character (Alt+character, or a plain one the focused control does not want) presses the
// control whose text underlines it (a static hands the focus to the control after it). A
// control that asks for a key through WM_GETDLGCODE receives it instead. Every other message
// for the dialog or its children is translated and dispatched here.
#include <string>
#include <vector>

#include "qdwin/controls.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "user/system_classes.h"

namespace {

bool IsUsable(HWND child) { return IsWindowVisible(child) && IsWindowEnabled(child); }

bool IsControlParent(HWND child) { return (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

bool IsTabStop(HWND child) { return (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) != 0 && IsUsable(child); }

// The dialog's controls in z order, pages flattened into their place.
void CollectControls(HWND parent, std::vector<HWND>* out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr && out->size() < 4096;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsControlParent(child)) {
      if (IsUsable(child)) CollectControls(child, out);
      continue;
    }
    out->push_back(child);
  }
}

int IndexOf(const std::vector<HWND>& controls, HWND control) {
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i] == control) return static_cast<int>(i);
  }
  return -1;
}

LRESULT DialogCode(HWND control, const MSG* msg) {
  if (control == nullptr) return 0;
  return SendMessageW(control, WM_GETDLGCODE, msg != nullptr ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

bool Wants(HWND control, const MSG* msg, LRESULT bits) {
  return (DialogCode(control, msg) & (bits | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
}

HWND FocusInside(HWND dialog) {
  HWND focus = GetFocus();
  return focus != nullptr && IsChild(dialog, focus) ? focus : nullptr;
}

void FocusAndSelect(HWND control) {
  SetFocus(control);
  if ((SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) SendMessageW(control, EM_SETSEL, 0, -1);
}

bool IsGroupBox(HWND control) {
  WCHAR name[16];
  GetClassNameW(control, name, 16);
  const std::u16string cls(name);
  return cls == u"Button" && (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The character a control's text underlines ('&' before it), 0 for none.
WCHAR Mnemonic(HWND control) {
  WCHAR text[256];
  const int length = GetWindowTextW(control, text, 256);
  for (int i = 0; i + 1 < length; ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return text[i + 1];
  }
  return 0;
}

WCHAR Fold(WCHAR c) {
  WCHAR s[2] = {c, 0};
  CharUpperBuffW(s, 1);
  return s[0];
}

bool PressMnemonic(HWND dialog, WCHAR character) {
  std::vector<HWND> controls;
  CollectControls(dialog, &controls);
  if (controls.empty()) return false;
  const int start = IndexOf(controls, FocusInside(dialog));
  const int count = static_cast<int>(controls.size());
  const WCHAR wanted = Fold(character);
  for (int step = 1; step <= count; ++step) {
    const int i = ((start < 0 ? -1 : start) + step + count) % count;
    HWND control = controls[static_cast<size_t>(i)];
    if (!IsUsable(control) || Fold(Mnemonic(control)) != wanted) continue;
    const LRESULT code = SendMessageW(control, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_STATIC) != 0 || IsGroupBox(control)) {
      // A label names the control after it.
      for (int k = 1; k < count; ++k) {
        HWND next = controls[static_cast<size_t>((i + k) % count)];
        if (IsTabStop(next)) {
          FocusAndSelect(next);
          return true;
        }
      }
      return true;
    }
    if ((code & DLGC_BUTTON) != 0) {
      if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) == 0) SetFocus(control);
      SendMessageW(control, BM_CLICK, 0, 0);
      return true;
    }
    FocusAndSelect(control);
    return true;
  }
  return false;
}

bool MoveInGroup(HWND dialog, HWND control, bool previous) {
  HWND next = GetNextDlgGroupItem(dialog, control, previous ? TRUE : FALSE);
  if (next == nullptr || next == control) return true;
  SetFocus(next);
  if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0) SendMessageW(next, BM_CLICK, 0, 0);
  return true;
}

// The key-downs the dialog itself acts on; false when the focused control wants the key.
bool HandleKeyDown(HWND dialog, const MSG* msg) {
  HWND control = FocusInside(dialog);
  switch (msg->wParam) {
    case VK_TAB: {
      if (Wants(control, msg, DLGC_WANTTAB)) return false;
      HWND next = GetNextDlgTabItem(dialog, control, GetKeyState(VK_SHIFT) < 0);
      if (next != nullptr) FocusAndSelect(next);
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (control == nullptr || Wants(control, msg, DLGC_WANTARROWS)) return false;
      return MoveInGroup(dialog, control, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
    case VK_RETURN:
      if (Wants(control, msg, 0)) return false;
      qdwin::user::PressDefaultButton(dialog);
      return true;
    case VK_ESCAPE:
      if (Wants(control, msg, 0)) return false;
      (void)SendMessageW(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return true;
    default:
      return false;
  }
}

bool IsDialogCharacter(WPARAM c) { return c == u'\t' || c == u'\r' || c == 0x1B; }

}  // namespace

QDWIN_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (dialog == nullptr || !IsWindow(dialog)) return nullptr;
  std::vector<HWND> controls;
  CollectControls(dialog, &controls);
  const int count = static_cast<int>(controls.size());
  if (count == 0) return nullptr;
  int at = IndexOf(controls, control);
  // A control's own child (the edit of a combo box) stands for the control.
  for (HWND up = control; at < 0 && up != nullptr && up != dialog; up = GetParent(up)) at = IndexOf(controls, up);
  if (at >= 0) control = controls[static_cast<size_t>(at)];
  for (int step = at < 0 ? 0 : 1; step <= count; ++step) {
    int i;
    if (at < 0) i = previous ? count - 1 - step : step;
    else i = previous ? (at - step + count) % count : (at + step) % count;
    if (i < 0 || i >= count) break;
    if (IsTabStop(controls[static_cast<size_t>(i)])) return controls[static_cast<size_t>(i)];
  }
  return at < 0 ? nullptr : control;
}

QDWIN_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (dialog == nullptr || control == nullptr || !IsChild(dialog, control)) return nullptr;
  HWND parent = GetParent(control);
  std::vector<HWND> siblings;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    siblings.push_back(child);
  }
  const int at = IndexOf(siblings, control);
  if (at < 0) return control;
  // The group: back to its WS_GROUP control, forward to the next one.
  int first = at;
  while (first > 0 && (GetWindowLongW(siblings[static_cast<size_t>(first)], GWL_STYLE) & WS_GROUP) == 0) --first;
  int last = at;
  while (last + 1 < static_cast<int>(siblings.size()) &&
         (GetWindowLongW(siblings[static_cast<size_t>(last + 1)], GWL_STYLE) & WS_GROUP) == 0) {
    ++last;
  }
  const int size = last - first + 1;
  for (int step = 1; step < size; ++step) {
    const int offset = previous ? (at - first - step + size) % size : (at - first + step) % size;
    HWND candidate = siblings[static_cast<size_t>(first + offset)];
    if (IsUsable(candidate)) return candidate;
  }
  return control;
}

QDWIN_API BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (dialog == nullptr || msg == nullptr || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN && HandleKeyDown(dialog, msg)) return TRUE;
  if (msg->message == WM_SYSCHAR) {
    if (PressMnemonic(dialog, static_cast<WCHAR>(msg->wParam))) return TRUE;
    MessageBeep(0);
    return TRUE;
  }
  if (msg->message == WM_CHAR) {
    HWND control = FocusInside(dialog);
    if (IsDialogCharacter(msg->wParam)) {
      const LRESULT bits = msg->wParam == u'\t' ? DLGC_WANTTAB : DLGC_WANTCHARS;
      if (!Wants(control, msg, bits | DLGC_WANTCHARS)) return TRUE;
    } else if (msg->wParam > u' ' && !Wants(control, msg, DLGC_WANTCHARS) &&
               PressMnemonic(dialog, static_cast<WCHAR>(msg->wParam))) {
      return TRUE;
    }
  }
  (void)TranslateMessage(msg);
  (void)DispatchMessageW(msg);
  return TRUE;
}
