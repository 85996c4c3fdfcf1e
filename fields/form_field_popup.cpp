#include "fields/form_field_popup.h"

#include <string>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/geometry_queries.h"
#include "core/instance_access.h"
#include "core/owner_road.h"
#include "core/window_dc.h"
#include "fields/date_field_changes.h"
#include "fields/field_lookup.h"
#include "fields/text_field_access.h"
#include "layout/twips_mapping.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint16_t kErrorNoCalendarField = 0xA789;
constexpr uint16_t kErrorNoCalendar = 0xA788;
constexpr uint16_t kErrorNoDropDownField = 0xA78A;
constexpr uint16_t kErrorNoDropDown = 0xA78C;
constexpr uint16_t kErrorNoPopupField = 0xA78D;
constexpr WPARAM kHostedList = 4;
constexpr WPARAM kHostedCalendar = 5;

struct PopupState {
  HWND owner = nullptr;
  HWND popup = nullptr;
  WNDPROC previous = nullptr;
};

// The process's one pop-up; used on the editor windows' thread only.
PopupState& Popup() {
  static PopupState state;
  return state;
}

bool HostDrawsPopups(const CEditorInstance* instance) {
  return instance->host_mode >= 2 && instance->host_mode <= 4;
}

bool HostedDisplay(const CEditorInstance* instance) {
  return (instance->behaviour_options & kBehaviourHostedDisplay) != 0;
}

// The field's first line from its first character to its last (or to the line's end), in
// client pixels of the top control window.
uint16_t FieldPopupRect(HWND window, CEditorInstance* instance, HDC dc, uint16_t field_id, RECT* rect) {
  FieldLocator where{};
  int32_t length = 0;
  if (!FindField(instance, field_id, &where, &length)) return kErrorNoPopupField;
  ErrorCode status = kOk;
  RECT first{};
  const int32_t y = GetCharRectAtPos(window, dc, instance, where.doc_start - 1, &first, &status);
  if (status != kOk) return static_cast<uint16_t>(status);
  RECT box = first;
  if (length <= 0) {
    box.right = box.left;
  } else {
    RECT last{};
    const int32_t last_y = GetCharRectAtPos(window, dc, instance, where.doc_end - 1, &last, &status);
    if (status == kOk && last_y == y && where.last_block == where.first_block) box.right = last.right;
  }
  POINT corners[2] = {{box.left, box.top + y - instance->scroll_y}, {box.right, box.bottom + y - instance->scroll_y}};
  WindowDc own(window);
  HDC mapping = dc != nullptr ? dc : own.get();
  if (mapping != nullptr) {
    const int saved = SaveDC(mapping);
    (void)SetTwipsMapping(mapping, instance->scroll_x, instance->zoom, 2, instance);
    LPtoDP(mapping, corners, 2);
    RestoreDC(mapping, saved);
  }
  HWND top = instance->top_control_window != nullptr ? instance->top_control_window : window;
  if (top != window) MapWindowPoints(window, top, corners, 2);
  *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  return 0;
}

void PlacePopup(HWND window, CEditorInstance* instance, HDC dc, uint16_t field_id, uint8_t type) {
  RECT rect{};
  if (FieldPopupRect(window, instance, dc, field_id, &rect) != 0) return;
  PopupState& state = Popup();
  if (HostDrawsPopups(instance)) {
    if (HostedDisplay(instance)) {
      (void)NotifyOwner(instance, QDN_PLACEHOSTEDPOPUP, type == kFieldTypeDropDown ? kHostedList : kHostedCalendar,
                        reinterpret_cast<LPARAM>(&rect));
    }
    return;
  }
  if (state.popup == nullptr) return;
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  int extra = GetSystemMetrics(SM_CXICON);
  RECT item{};
  if (SendMessageW(state.popup, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)) != 0 &&
      !IsRectEmpty(&info.rcItem)) {
    item = info.rcItem;
    RECT whole{};
    GetClientRect(state.popup, &whole);
    extra = 4 + (whole.right - info.rcItem.right);
  }
  SetWindowPos(state.popup, nullptr, rect.left - item.left - 1, rect.top - item.top - 1,
               rect.right - rect.left + extra, rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool OwnerIsProtected(HWND owner) {
  constexpr uint32_t kBehaviourProtected = 0x8;
  LockedInstance instance(owner);
  return instance && (instance->behaviour_options & kBehaviourProtected) != 0;
}

LRESULT CALLBACK DropDownPopupProc(HWND popup, UINT message, WPARAM wparam, LPARAM lparam) {
  PopupState& state = Popup();
  const WNDPROC previous = state.previous;
  const auto key = static_cast<UINT>(wparam);
  // Asked only for the keys: the question itself comes through this procedure.
  const bool keys = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR;
  const bool dropped = keys && CallWindowProcW(previous, popup, CB_GETDROPPEDSTATE, 0, 0) != 0;
  switch (message) {
    case WM_KILLFOCUS:
      if (state.owner != nullptr) (void)SendMessageW(state.owner, QDM_FORMFIELDPOPUP, 0, 0);
      return 0;
    case WM_NCDESTROY:
      if (popup == state.popup) state = PopupState{};  // gone with its parent
      break;
    case WM_KEYDOWN:
      if (key == VK_TAB && state.owner != nullptr && OwnerIsProtected(state.owner)) {
        // Form filling goes on in the owner: Tab moves to the next form field there.
        HWND owner = state.owner;
        const LPARAM modifiers = GetKeyState(VK_SHIFT) < 0 ? QDMOD_SHIFT : 0;
        SetFocus(owner);
        (void)SendMessageW(owner, QDM_FORMFIELDPOPUP, 0, 0);
        (void)SendMessageW(owner, QDM_HOSTCHAR, 9, modifiers);
        return 0;
      }
      if ((key == VK_RETURN || key == VK_ESCAPE) && !dropped) {
        HWND owner = state.owner;
        if (owner != nullptr) {
          SetFocus(owner);
          (void)SendMessageW(owner, QDM_FORMFIELDPOPUP, 0, 0);
        }
        return 0;
      }
      if (key == VK_SPACE && !dropped) {
        (void)SendMessageW(popup, CB_SHOWDROPDOWN, TRUE, 0);
        return 0;
      }
      break;
    case WM_KEYUP:
    case WM_CHAR:
      if (key == VK_TAB || ((key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE) && !dropped)) return 0;
      break;
    default:
      break;
  }
  return previous != nullptr ? CallWindowProcW(previous, popup, message, wparam, lparam)
                             : DefWindowProcW(popup, message, wparam, lparam);
}

HWND CreateDropDownPopup(HWND window, CEditorInstance* instance, uint16_t field_id) {
  HWND top = instance->top_control_window != nullptr ? instance->top_control_window : window;
  HWND list = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"COMBOBOX", u"",
                              WS_CHILD | WS_VSCROLL | WS_HSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                                  CBS_HASSTRINGS,
                              0, 0, 100, 100, top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDropDownPopupId)),
                              nullptr, nullptr);
  if (list == nullptr) return nullptr;
  (void)SendMessageW(list, CB_SETMINVISIBLE, 8, 0);
  FieldTypeData data{};
  data.request_flags = kTypeDataStoredBlock;
  if (GetFieldTypeData(instance, field_id, &data) != 0 && data.data != nullptr) {
    const auto* items = static_cast<const WCHAR*>(GlobalLock(data.data));
    const size_t count = data.data_size / sizeof(WCHAR);
    for (size_t at = 0; items != nullptr && at < count && items[at] != 0;) {
      std::u16string item;
      while (at < count && items[at] != 0) item += items[at++];
      ++at;
      (void)SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    if (items != nullptr) GlobalUnlock(data.data);
  }
  int32_t length = 0;
  (void)FindField(instance, field_id, nullptr, &length);
  std::u16string text(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
  (void)GetFieldText(instance, field_id, text.data());
  const LRESULT found = text[0] != 0 ? SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                    reinterpret_cast<LPARAM>(text.c_str()))
                                     : CB_ERR;
  (void)SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(found == CB_ERR ? -1 : found), 0);
  Popup().previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DropDownPopupProc)));
  return list;
}

void ForgetPopupWindow() {
  PopupState& state = Popup();
  if (state.popup == nullptr) return;
  HWND popup = state.popup;
  if (state.previous != nullptr) SetWindowLongPtrW(popup, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state.previous));
  state.popup = nullptr;
  state.previous = nullptr;
  PostMessageW(popup, WM_CLOSE, 0, 0);
}

}  // namespace

uint16_t OpenFieldPopup(HWND window, CEditorInstance* instance, HDC dc, uint16_t field_id, uint8_t type) {
  const bool list = type == kFieldTypeDropDown;
  if (!FindField(instance, field_id, nullptr, nullptr)) return list ? kErrorNoDropDownField : kErrorNoCalendarField;
  PopupState& state = Popup();
  state.owner = window;
  if (!HostDrawsPopups(instance)) {
    // The calendar control is not there yet: a date field opens no window of its own.
    if (!list) return kErrorNoCalendar;
    if (state.popup != nullptr) {
      // The old list goes without telling anyone: its own procedure first, then the window.
      HWND old = state.popup;
      if (state.previous != nullptr) SetWindowLongPtrW(old, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state.previous));
      state.popup = nullptr;
      state.previous = nullptr;
      DestroyWindow(old);
    }
    state.popup = CreateDropDownPopup(window, instance, field_id);
    if (state.popup == nullptr) return kErrorNoDropDown;
  }
  PlacePopup(window, instance, dc, field_id, type);
  if (!HostDrawsPopups(instance) && state.popup != nullptr) SetFocus(state.popup);
  return 0;
}

void CloseFieldPopup(HWND window, CEditorInstance* instance, uint8_t type) {
  PopupState& state = Popup();
  if (window == nullptr || state.owner != window) return;
  state.owner = nullptr;
  if (HostedDisplay(instance) && (type == kFieldTypeDropDown || type == kFieldTypeDate)) {
    RECT empty{};
    (void)NotifyOwner(instance, QDN_PLACEHOSTEDPOPUP, type == kFieldTypeDropDown ? kHostedList : kHostedCalendar,
                      reinterpret_cast<LPARAM>(&empty));
  }
  ForgetPopupWindow();
}

bool HoldsFieldPopup(HWND window) { return window != nullptr && Popup().owner == window; }

HWND GetFieldPopupWindow() { return Popup().popup; }

HWND GetFieldPopupOwner() { return Popup().owner; }

bool ApplyDropDownChoice(HWND window, uint16_t control_id, uint16_t code, HWND from) {
  PopupState& state = Popup();
  if (from == nullptr || from != state.popup || control_id != kDropDownPopupId) return false;
  if (code != CBN_SELENDOK || state.owner != window) return true;
  const LRESULT chosen = SendMessageW(from, CB_GETCURSEL, 0, 0);
  if (chosen == CB_ERR) return true;
  const LRESULT length = SendMessageW(from, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0);
  if (length == CB_ERR) return true;
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  (void)SendMessageW(from, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text.data()));
  constexpr LPARAM kDropDownsOnly = 0x80000;
  const LRESULT field = SendMessageW(window, QDM_GETCARETFIELD, 0, kDropDownsOnly);
  if (field != 0) (void)SendMessageW(window, QDM_SETFIELDTEXT, static_cast<WPARAM>(field), reinterpret_cast<LPARAM>(text.c_str()));
  return true;
}

}  // namespace qd
