/*
 * Shows a list or calendar over a drop-down or date field and carries the choice back into the
 * field. OpenFieldPopup records the owner, then creates and subclasses the control, and PlacePopup
 * lays it over the rectangle from FieldPopupRect; when the host draws pop-ups, that rectangle can
 * go out as a notification instead. The subclass procedures return keys and focus to the owner,
 * while ApplyDropDownChoice and ApplyCalendarDate take the choice. They share one PopupState,
 * whose owner and font must be set before the list is created, because measuring its items needs
 * both.
 */
#include "fields/form_field_popup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/geometry_queries.h"
#include "core/instance_access.h"
#include "core/owner_road.h"
#include "core/window_dc.h"
#include "fields/date_field_changes.h"
#include "fields/date_fields.h"
#include "fields/field_services.h"
#include "fields/field_lookup.h"
#include "fields/text_field_access.h"
#include "layout/twips_mapping.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint16_t kErrorNoCalendarField = 0xA789;
constexpr uint16_t kErrorNoCalendar = 0xA788;
constexpr uint16_t kErrorNoDropDownField = 0xA78A;
constexpr uint16_t kErrorNoDropDown = 0xA78C;
// FieldPopupRect returns this when the field is gone; PlacePopup tests the result against 0 and
// then leaves the pop-up where it is.
constexpr uint16_t kErrorNoPopupField = 0xA78D;
constexpr WPARAM kHostedList = 4;
constexpr WPARAM kHostedCalendar = 5;

// The owner can be set while popup is null, which is the normal state when the host draws the
// pop-up. previous belongs to popup, so the two are set and cleared together.
struct PopupState {
  HWND owner = nullptr;
  HWND popup = nullptr;
  WNDPROC previous = nullptr;
  HFONT font = nullptr;  // the field's font at the owner's zoom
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

// May be called when there is no font. Clearing the handle also makes HandlePopupOwnerDraw decline
// any later measuring or drawing.
void DeletePopupFont() {
  PopupState& state = Popup();
  if (state.font != nullptr) DeleteObject(state.font);
  state.font = nullptr;
}

// The font of the field's first character with its height in device pixels of the control's
// twips mapping at its zoom (so the list matches what the page shows).
bool FieldFont(HWND window, CEditorInstance* instance, HDC dc, uint16_t field_id, LOGFONTW* font) {
  FieldLocator where{};
  if (!FindField(instance, field_id, &where, nullptr) || where.first_block == nullptr) return false;
  const CharRun* first = nullptr;
  // The first run carrying the field's id decides the font, so a field with mixed fonts shows its
  // whole list in the font it starts with.
  for (const CharRun& run : where.first_block->runs) {
    if (run.field_id == field_id) {
      first = &run;
      break;
    }
  }
  uint16_t size_percent = 100;
  if (first == nullptr || GetFontDescription(first->font_id, font, &size_percent, nullptr) <= 0) return false;
  // The run's percentage scales the height before the zoom does: a height of 240 at 75 percent
  // gives 180.
  const int twips = MulDiv(font->lfHeight, size_percent, 100);
  WindowDc own(window);
  HDC mapping = dc != nullptr ? dc : own.get();
  int device = twips;
  if (mapping != nullptr) {
    // The DC may be the caller's, so its mapping is saved here and restored below.
    const int saved = SaveDC(mapping);
    (void)SetTwipsMapping(mapping, instance->scroll_x, instance->zoom, 2, instance);
    // Mapping two points and subtracting them cancels the origin and scroll offset, leaving just
    // the scaled height with its sign. Without a DC the height stays in twips.
    POINT ends[2] = {{0, 0}, {0, twips}};
    LPtoDP(mapping, ends, 2);
    RestoreDC(mapping, saved);
    device = ends[1].y - ends[0].y;
  }
  font->lfHeight = device;
  return true;
}

// The field's first line from its first character to its last (or to the line's end), in
// client pixels of the top control window.
uint16_t FieldPopupRect(HWND window, CEditorInstance* instance, HDC dc, uint16_t field_id, RECT* rect) {
  FieldLocator where{};
  int32_t length = 0;
  if (!FindField(instance, field_id, &where, &length)) return kErrorNoPopupField;
  ErrorCode status = kOk;
  RECT first{};
  // The returned y is the line's offset and first is relative to it, so both are added up below.
  // With y 3000, a top of 40 and scroll_y 1000, the corner lies at 2040 twips.
  const int32_t y = GetCharRectAtPos(window, dc, instance, where.doc_start - 1, &first, &status);
  if (status != kOk) return static_cast<uint16_t>(status);
  RECT box = first;
  if (length <= 0) {
    // An empty field gives a rectangle of no width at its left edge.
    box.right = box.left;
  } else {
    RECT last{};
    const int32_t last_y = GetCharRectAtPos(window, dc, instance, where.doc_end - 1, &last, &status);
    // If the last character is on another line or in another block, or its rectangle cannot be
    // had, the right edge of the first rectangle stays. That failure is not reported as an error.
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
  // The pop-up is a child of the top control window, so its position must be in that window's
  // client coordinates, not in those of the editor window.
  if (top != window) MapWindowPoints(window, top, corners, 2);
  *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  return 0;
}

// Serves both kinds of display: the host gets the rectangle by notification, a real window is
// moved. Both controls are created without WS_VISIBLE, so the SetWindowPos calls here are also
// what first shows them.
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
  if (type != kFieldTypeDropDown) {
    // The calendar hangs below the field at the size it needs, and takes the keys.
    RECT need{};
    (void)SendMessageW(state.popup, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need));
    SetWindowPos(state.popup, nullptr, rect.left, rect.bottom, need.right - need.left, need.bottom - need.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetFocus(state.popup);
    return;
  }
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  // Fallback width for the drop-down button, used when the control cannot tell where its item area
  // lies.
  int extra = GetSystemMetrics(SM_CXICON);
  RECT item{};
  if (SendMessageW(state.popup, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)) != 0 &&
      !IsRectEmpty(&info.rcItem)) {
    item = info.rcItem;
    RECT whole{};
    GetClientRect(state.popup, &whole);
    WindowDc own(window);
    HDC device = dc != nullptr ? dc : own.get();
    const int resolution = device != nullptr ? GetDeviceCaps(device, LOGPIXELSX) : 96;
    // Adds the part right of the item area, which holds the button, plus 4 pixels scaled to the
    // resolution. At 144 dpi, with a client width of 120 and an item area ending at 100, that is 6
    // + 20 = 26.
    extra = MulDiv(4, resolution, 96) + (whole.right - info.rcItem.right);
  }
  // The item area, not the control's outer edge, has to cover the field. With the field at 200 and
  // item.left 3 the control goes to 196; the extra pixel makes up for the one-pixel inset at which
  // DrawDropDownItem writes the text.
  SetWindowPos(state.popup, nullptr, rect.left - item.left - 1, rect.top - item.top - 1,
               rect.right - rect.left + extra, rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Answers false when the owner's instance cannot be locked. The lock ends with this function,
// before PassTabToProtectedOwner sends the owner any message.
bool OwnerIsProtected(HWND owner) {
  constexpr uint32_t kBehaviourProtected = 0x8;
  LockedInstance instance(owner);
  return instance && (instance->behaviour_options & kBehaviourProtected) != 0;
}

// A click outside the button of a drop-down field that is not locked (flag 0x02).
bool ClickLeavesList(HWND popup, LPARAM lparam) {
  PopupState& state = Popup();
  if (state.owner == nullptr) return false;
  {
    // The inner scope ends the lock on the owner's instance before the control is called.
    LockedInstance owner(state.owner);
    if (!owner || owner->caret_field_type != kFieldTypeDropDown || (owner->caret_field_flags & kFieldFlagLocked) != 0) {
      return false;
    }
  }
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  // Asks the control's own procedure directly, so the question does not run through the subclass
  // again. Without a known button the click is left to the control.
  if (CallWindowProcW(state.previous, popup, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)) == 0 ||
      IsRectEmpty(&info.rcButton)) {
    return false;
  }
  const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  return PtInRect(&info.rcButton, at) == FALSE;
}

// The focus and the closing notice go back to the owner (none: nothing).
void ReturnToOwner(HWND owner) {
  if (owner == nullptr) return;
  // Moving the focus makes the pop-up's procedure see WM_KILLFOCUS, which may change the shared
  // state. The owner is a parameter, a copy, and so stays usable for the message below.
  SetFocus(owner);
  (void)SendMessageW(owner, QDM_FORMFIELDPOPUP, 0, 0);
}

// In a protected owner, Tab goes on with form filling there: the next (Shift: previous)
// form field. Whether it did.
bool PassTabToProtectedOwner(HWND owner) {
  // For an unprotected owner nothing is done and the key goes on to the control.
  if (owner == nullptr || !OwnerIsProtected(owner)) return false;
  const LPARAM modifiers = GetKeyState(VK_SHIFT) < 0 ? QDMOD_SHIFT : 0;
  ReturnToOwner(owner);
  (void)SendMessageW(owner, QDM_HOSTCHAR, 9, modifiers);
  return true;
}

LRESULT CALLBACK DropDownPopupProc(HWND popup, UINT message, WPARAM wparam, LPARAM lparam) {
  PopupState& state = Popup();
  // Copied before the switch because WM_NCDESTROY resets the state, and that last message must
  // still reach the control's own procedure.
  const WNDPROC previous = state.previous;
  const auto key = static_cast<UINT>(wparam);
  // Asked only for the keys: the question itself comes through this procedure.
  const bool keys = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR;
  const bool dropped = keys && CallWindowProcW(previous, popup, CB_GETDROPPEDSTATE, 0, 0) != 0;
  switch (message) {
    case WM_KILLFOCUS:
      // A lost focus is reported to the owner and not passed on to the control. CloseFieldPopup
      // clears the owner beforehand, so closing from there sends no such report.
      if (state.owner != nullptr) (void)SendMessageW(state.owner, QDM_FORMFIELDPOPUP, 0, 0);
      return 0;
    case WM_NCDESTROY:
      // A window that is no longer the current pop-up must not wipe the state of its successor.
      if (popup == state.popup) {  // gone with its parent
        DeletePopupFont();
        state = PopupState{};
      }
      break;
    case WM_KEYDOWN:
      if (key == VK_TAB && PassTabToProtectedOwner(state.owner)) return 0;
      // With the list dropped, Enter and Escape belong to the control, which accepts or cancels
      // the choice. With it closed they mean leaving the field's pop-up.
      if ((key == VK_RETURN || key == VK_ESCAPE) && !dropped) {
        ReturnToOwner(state.owner);
        return 0;
      }
      if (key == VK_SPACE && !dropped) {
        (void)SendMessageW(popup, CB_SHOWDROPDOWN, TRUE, 0);
        return 0;
      }
      break;
    case WM_KEYUP:
    case WM_CHAR:
      // Keys acted on at WM_KEYDOWN must not reach the control again as a key-up or a character.
      // Tab is swallowed whether the list is dropped or not.
      if (key == VK_TAB || ((key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE) && !dropped)) return 0;
      break;
    case WM_LBUTTONDOWN:
      if (ClickLeavesList(popup, lparam)) {
        // A click beside the button of a list that may be typed over goes back to the text.
        ReturnToOwner(state.owner);
        return 0;
      }
      break;
    default:
      break;
  }
  return previous != nullptr ? CallWindowProcW(previous, popup, message, wparam, lparam)
                             : DefWindowProcW(popup, message, wparam, lparam);
}

// Works like DropDownPopupProc without the dropped state: a calendar has nothing to fold, so
// Escape goes straight back to the owner and Enter is left to the control.
LRESULT CALLBACK CalendarPopupProc(HWND popup, UINT message, WPARAM wparam, LPARAM lparam) {
  PopupState& state = Popup();
  // Copied early for the same reason as in the list's procedure: the reset in WM_NCDESTROY must
  // not lose it.
  const WNDPROC previous = state.previous;
  const auto key = static_cast<UINT>(wparam);
  switch (message) {
    case WM_KILLFOCUS:
      if (state.owner != nullptr) (void)SendMessageW(state.owner, QDM_FORMFIELDPOPUP, 0, 0);
      return 0;
    case WM_NCDESTROY:
      if (popup == state.popup) {
        DeletePopupFont();
        state = PopupState{};
      }
      break;
    case WM_KEYDOWN:
      if (key == VK_TAB && PassTabToProtectedOwner(state.owner)) return 0;
      if (key == VK_ESCAPE) {
        ReturnToOwner(state.owner);
        return 0;
      }
      break;
    case WM_KEYUP:
    case WM_CHAR:
      if (key == VK_TAB || key == VK_ESCAPE) return 0;
      break;
    default:
      break;
  }
  return previous != nullptr ? CallWindowProcW(previous, popup, message, wparam, lparam)
                             : DefWindowProcW(popup, message, wparam, lparam);
}

HWND CreateDropDownPopup(HWND window, CEditorInstance* instance, HDC dc, uint16_t field_id) {
  PopupState& state = Popup();
  DeletePopupFont();
  LOGFONTW font{};
  // The font has to exist before CreateWindowExW. An owner-drawn list of fixed height asks for its
  // item height while being created, and HandlePopupOwnerDraw answers that from this font.
  if (FieldFont(window, instance, dc, field_id, &font)) state.font = CreateFontIndirectW(&font);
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
  // Stays -1 when there are no items, and then the dropped width is left as the control has it.
  int widest = -1;
  if (GetFieldTypeData(instance, field_id, &data) != 0 && data.data != nullptr) {
    WindowDc own(window);
    HDC measure = dc != nullptr ? dc : own.get();
    const int saved = measure != nullptr ? SaveDC(measure) : 0;
    if (measure != nullptr) {
      // In MM_TEXT one unit is one pixel, which is what CB_SETDROPPEDWIDTH takes.
      SetMapMode(measure, MM_TEXT);
      if (state.font != nullptr) SelectObject(measure, state.font);
    }
    const auto* items = static_cast<const WCHAR*>(GlobalLock(data.data));
    const size_t count = data.data_size / sizeof(WCHAR);
    // The block holds zero-terminated strings one after another, ended by an empty one. For Red,
    // Blue and the end mark, 10 characters, at goes 0, 4, 9 and stops on the zero at 9. The count
    // bounds the walk even if the end mark is absent.
    for (size_t at = 0; items != nullptr && at < count && items[at] != 0;) {
      std::u16string item;
      while (at < count && items[at] != 0) item += items[at++];
      ++at;
      (void)SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      SIZE extent{};
      if (measure != nullptr && GetTextExtentPoint32W(measure, item.c_str(), static_cast<int>(item.size()), &extent)) {
        widest = std::max<int>(widest, extent.cx);
      } else {
        // An item that could not be measured still counts as present, so a width is set from the
        // scroll bar and borders at least.
        widest = std::max(widest, 0);
      }
    }
    if (items != nullptr) GlobalUnlock(data.data);
    // Also takes the pop-up's font out of the DC, so that DeletePopupFont can delete it later.
    if (measure != nullptr) RestoreDC(measure, saved);
  }
  int32_t length = 0;
  (void)FindField(instance, field_id, nullptr, &length);
  // One more character than the field holds, filled with zeros. An empty or missing field gives an
  // empty string, which selects nothing.
  std::u16string text(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
  (void)GetFieldText(instance, field_id, text.data());
  // The search starts before the first item and needs the whole string to match, ignoring case.
  // Without a match the selection becomes -1, and DrawDropDownItem then shows the field's own text
  // in the edit part.
  const LRESULT found = text[0] != 0 ? SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                    reinterpret_cast<LPARAM>(text.c_str()))
                                     : CB_ERR;
  (void)SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(found == CB_ERR ? -1 : found), 0);
  if (widest >= 0) {
    WindowDc own(window);
    HDC device = dc != nullptr ? dc : own.get();
    const int resolution = device != nullptr ? GetDeviceCaps(device, LOGPIXELSX) : 96;
    // The scroll bar's width is scaled to the resolution: 17 at 144 dpi gives 26. With a widest
    // item of 120 and borders of 1 the list becomes 120 + 26 + 2 = 148 wide.
    const int scroll = MulDiv(GetSystemMetrics(SM_CXVSCROLL), resolution, 96);
    (void)SendMessageW(list, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + scroll + 2 * GetSystemMetrics(SM_CXBORDER)),
                       0);
  }
  // Subclassed last, so the messages that fill the list go straight to the control and
  // DropDownPopupProc does not run before it has a previous procedure.
  state.previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DropDownPopupProc)));
  return list;
}

HWND CreateCalendarPopup(HWND window, CEditorInstance* instance, uint16_t field_id) {
  HWND top = instance->top_control_window != nullptr ? instance->top_control_window : window;
  HWND calendar = CreateWindowExW(WS_EX_NOPARENTNOTIFY, MONTHCAL_CLASSW, u"", WS_CHILD | WS_BORDER | MCS_NOTODAY, 0, 0,
                                  100, 100, top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCalendarPopupId)),
                                  nullptr, nullptr);
  if (calendar == nullptr) return nullptr;
  Popup().previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(calendar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CalendarPopupProc)));
  FieldTypeData data{};
  data.request_flags = kTypeDataStoredBlock;
  FILETIME when{};
  // A stored date is a FILETIME; a shorter block is ignored and the calendar opens on its default
  // day.
  if (GetFieldTypeData(instance, field_id, &data) != 0 && data.data != nullptr && data.data_size >= sizeof(when)) {
    if (const void* bytes = GlobalLock(data.data); bytes != nullptr) {
      std::memcpy(&when, bytes, sizeof(when));
      GlobalUnlock(data.data);
    }
  }
  SYSTEMTIME day{};
  // A FILETIME of zero means no date is stored. The value is converted without a time zone shift.
  if ((when.dwLowDateTime != 0 || when.dwHighDateTime != 0) && FileTimeToSystemTime(&when, &day)) {
    (void)SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&day));
  }
  return calendar;
}

// Restores the control's own procedure before the handles are cleared, so the dying window can no
// longer touch the shared state or call the owner.
void ForgetPopupWindow() {
  PopupState& state = Popup();
  if (state.popup == nullptr) return;
  HWND popup = state.popup;
  if (state.previous != nullptr) SetWindowLongPtrW(popup, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state.previous));
  state.popup = nullptr;
  state.previous = nullptr;
  // Posted, not destroyed at once: ApplyCalendarDate gets here from inside the calendar's own
  // notification, and the control must finish that before its window goes.
  PostMessageW(popup, WM_CLOSE, 0, 0);
}

}  // namespace

uint16_t OpenFieldPopup(HWND window, CEditorInstance* instance, HDC dc, uint16_t field_id, uint8_t type) {
  const bool list = type == kFieldTypeDropDown;
  // Checked before the state is touched, so a missing field leaves an open pop-up and its owner as
  // they were.
  if (!FindField(instance, field_id, nullptr, nullptr)) return list ? kErrorNoDropDownField : kErrorNoCalendarField;
  PopupState& state = Popup();
  // Set before the control is created, because HandlePopupOwnerDraw refuses to measure without an
  // owner.
  state.owner = window;
  if (!HostDrawsPopups(instance)) {
    if (state.popup != nullptr) {
      // The old list goes without telling anyone: its own procedure first, then the window.
      HWND old = state.popup;
      // The owner is already the new window, so the old procedure's WM_KILLFOCUS would send it a
      // closing notice for a pop-up just being opened.
      if (state.previous != nullptr) SetWindowLongPtrW(old, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state.previous));
      state.popup = nullptr;
      state.previous = nullptr;
      DestroyWindow(old);
    }
    state.popup = list ? CreateDropDownPopup(window, instance, dc, field_id) : CreateCalendarPopup(window, instance, field_id);
    if (state.popup == nullptr) {
      state.previous = nullptr;
      return list ? kErrorNoDropDown : kErrorNoCalendar;
    }
  }
  PlacePopup(window, instance, dc, field_id, type);
  // The calendar took the focus when placed.
  if (list && !HostDrawsPopups(instance) && state.popup != nullptr) SetFocus(state.popup);
  return 0;
}

void CloseFieldPopup(HWND window, CEditorInstance* instance, uint8_t type) {
  PopupState& state = Popup();
  if (window == nullptr || state.owner != window) return;
  // Cleared first, so a second close arriving during the notification or the focus change returns
  // at the check above.
  state.owner = nullptr;
  DeletePopupFont();
  if (HostedDisplay(instance) && (type == kFieldTypeDropDown || type == kFieldTypeDate)) {
    // An empty rectangle tells the host to take its own pop-up away.
    RECT empty{};
    (void)NotifyOwner(instance, QDN_PLACEHOSTEDPOPUP, type == kFieldTypeDropDown ? kHostedList : kHostedCalendar,
                      reinterpret_cast<LPARAM>(&empty));
  }
  ForgetPopupWindow();
}

void PlaceFieldPopup(HWND window, CEditorInstance* instance, uint16_t field_id) {
  if (!HoldsFieldPopup(window)) return;
  // The type comes from the caret's field, so field_id is expected to be that same field.
  PlacePopup(window, instance, nullptr, field_id, instance->caret_field_type);
}

void ReopenFieldPopup(HWND window, CEditorInstance* instance, HDC dc) {
  if (!HoldsFieldPopup(window)) return;
  // Type and id are read before closing, because closing notifies the owner. A fresh pop-up is
  // needed since the list's font is built for one zoom.
  const uint8_t type = instance->caret_field_type;
  const uint16_t field_id = instance->caret_field_id;
  CloseFieldPopup(window, instance, type);
  if (field_id != 0 && (type == kFieldTypeDropDown || type == kFieldTypeDate)) {
    (void)OpenFieldPopup(window, instance, dc, field_id, type);
  }
}

void PlaceFieldPopupAfterScroll(HWND window, CEditorInstance* instance, HDC dc) {
  constexpr uint8_t kHostModeHosted = 3;
  // Mode 3 is among the modes in which the host draws, so PlacePopup takes its notification branch
  // here.
  if (!HoldsFieldPopup(window) || instance->host_mode != kHostModeHosted || !HostedDisplay(instance)) return;
  const uint8_t type = instance->caret_field_type;
  if (instance->caret_field_id == 0 || (type != kFieldTypeDropDown && type != kFieldTypeDate)) return;
  PlacePopup(window, instance, dc, instance->caret_field_id, type);
}

// The test for null matters: a closed pop-up has a null owner, which a null window would otherwise
// match.
bool HoldsFieldPopup(HWND window) { return window != nullptr && Popup().owner == window; }

HWND GetFieldPopupWindow() { return Popup().popup; }

HWND GetFieldPopupOwner() { return Popup().owner; }

bool ApplyDropDownChoice(HWND window, uint16_t control_id, uint16_t code, HWND from) {
  PopupState& state = Popup();
  // False means the command came from another control. Past this line the answer is true even when
  // nothing is applied, because the command was the pop-up's.
  if (from == nullptr || from != state.popup || control_id != kDropDownPopupId) return false;
  if (code != CBN_SELENDOK || state.owner != window) return true;
  const LRESULT chosen = SendMessageW(from, CB_GETCURSEL, 0, 0);
  if (chosen == CB_ERR) return true;
  const LRESULT length = SendMessageW(from, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0);
  if (length == CB_ERR) return true;
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  (void)SendMessageW(from, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text.data()));
  constexpr LPARAM kDropDownsOnly = 0x80000;
  // The window is asked for its current drop-down field at the time of the choice; an answer of 0
  // applies nothing.
  const LRESULT field = SendMessageW(window, QDM_GETCARETFIELD, 0, kDropDownsOnly);
  if (field != 0) (void)SendMessageW(window, QDM_SETFIELDTEXT, static_cast<WPARAM>(field), reinterpret_cast<LPARAM>(text.c_str()));
  return true;
}

namespace {

// The owner's text of its current drop-down field, for the edit part without a chosen item.
std::u16string OwnerFieldText(HWND owner) {
  LockedInstance instance(owner);
  if (!instance || instance->caret_field_id == 0) return {};
  int32_t length = 0;
  if (!FindField(instance.get(), instance->caret_field_id, nullptr, &length)) return {};
  std::u16string text(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
  (void)GetFieldText(instance.get(), instance->caret_field_id, text.data());
  // Cuts the buffer at its first zero, so the drawn length leaves out the padding.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

void DrawDropDownItem(const DRAWITEMSTRUCT* item) {
  PopupState& state = Popup();
  // A mere change of focus draws nothing.
  if (item->itemAction == ODA_FOCUS) return;
  const bool edit_part = (item->itemState & ODS_COMBOBOXEDIT) != 0;
  std::u16string text;
  // An item id of -1 means no item is selected. The field's text may be missing from the list, and
  // the edit part still has to show it.
  if (item->itemID == static_cast<UINT>(-1)) {
    if (!edit_part) return;
    text = OwnerFieldText(state.owner);
  } else {
    const LRESULT length = SendMessageW(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0);
    if (length != CB_ERR) {
      text.assign(static_cast<size_t>(length) + 1, u'\0');
      (void)SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text.data()));
      text.resize(static_cast<size_t>(length));
    }
  }
  // A field holding its placeholder is drawn as blank.
  if (!text.empty() && text[0] == kFieldPlaceholder) text.clear();
  // The edit part keeps the normal window colours even when selected.
  const bool highlighted = (item->itemState & ODS_SELECTED) != 0 && !edit_part;
  HDC dc = item->hDC;
  HGDIOBJ old_font = SelectObject(dc, state.font);
  const COLORREF old_text = SetTextColor(dc, GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const COLORREF old_back = SetBkColor(dc, GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // ETO_OPAQUE fills the whole rectangle, so an empty text still erases what was there.
  ExtTextOutW(dc, item->rcItem.left + 1, item->rcItem.top + 1, ETO_CLIPPED | ETO_OPAQUE, &item->rcItem, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
  SetBkColor(dc, old_back);
  SetTextColor(dc, old_text);
  // The pop-up's font must not stay selected, or deleting it later would fail.
  SelectObject(dc, old_font);
}

}  // namespace

LRESULT HandlePopupOwnerDraw(HWND /*window*/, UINT message, WPARAM /*wparam*/, LPARAM lparam) {
  PopupState& state = Popup();
  if (state.owner == nullptr || state.font == nullptr || lparam == 0) return 0;
  if (message == WM_MEASUREITEM) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    // Measuring happens during creation, before state.popup is known, so the control id alone
    // identifies the list. Drawing below can compare the window as well.
    if (measure->CtlID != static_cast<UINT>(kDropDownPopupId)) return 0;
    WindowDc dc(state.owner);
    if (dc.get() == nullptr) return 0;
    HGDIOBJ old = SelectObject(dc.get(), state.font);
    TEXTMETRICW metrics{};
    const bool measured = GetTextMetricsW(dc.get(), &metrics) != FALSE;
    SelectObject(dc.get(), old);
    if (!measured) return 0;
    // The row height comes from the zoomed font: a height of 16 and external leading of 1 give 17.
    measure->itemHeight = static_cast<UINT>(metrics.tmHeight + metrics.tmExternalLeading);
    return 1;
  }
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    if (item->CtlID != static_cast<UINT>(kDropDownPopupId) || item->hwndItem != state.popup) return 0;
    DrawDropDownItem(item);
    return 1;
  }
  return 0;
}

void ApplyCalendarDate(HWND /*window*/, LPARAM notification) {
  PopupState& state = Popup();
  const auto* header = reinterpret_cast<const NMHDR*>(notification);
  // MCN_SELECT is an explicit pick. Paging through months sends other codes, which must not change
  // the field or close the calendar.
  if (state.owner == nullptr || header == nullptr || header->hwndFrom != state.popup || state.popup == nullptr ||
      header->idFrom != static_cast<UINT_PTR>(kCalendarPopupId) || header->code != MCN_SELECT) {
    return;
  }
  // Kept in a local because CloseFieldPopup clears state.owner and needs the window as its
  // argument.
  HWND owner = state.owner;
  LockedInstance instance(owner);
  if (!instance || instance->caret_field_id == 0 || instance->caret_field_type != kFieldTypeDate) return;
  const SYSTEMTIME day = reinterpret_cast<const NMSELECT*>(notification)->stSelStart;
  (void)UpdateDateFieldValue(owner, instance.get(), instance->caret_field_id, &day);
  CloseFieldPopup(owner, instance.get(), kFieldTypeDate);
}

// The font members are reset first, so without request bit 1, or when the font cannot be found,
// the caller gets a null face and zeros.
LRESULT GetFormFieldPopupInfo(HWND window, CEditorInstance* instance, FormFieldPopupInfo* info) {
  if (info == nullptr || !HoldsFieldPopup(window)) return 0;
  const uint8_t type = instance->caret_field_type;
  if (instance->caret_field_id == 0 || (type != kFieldTypeDropDown && type != kFieldTypeDate)) return 0;
  info->editable = (instance->caret_field_flags & kFieldFlagLocked) == 0 ? 1 : 0;
  info->field_id = instance->caret_field_id;
  info->face = nullptr;
  info->height = 0;
  info->bold = 0;
  info->charset = 0;
  LOGFONTW font{};
  if ((info->request & 1) != 0 && FieldFont(window, instance, nullptr, instance->caret_field_id, &font)) {
    // A newly allocated BSTR that is not freed here.
    info->face = SysAllocString(font.lfFaceName);
    // The sign is turned around: an lfHeight of -16 is reported as 16.
    info->height = -font.lfHeight;
    info->bold = font.lfWeight == FW_BOLD ? 1 : 0;
    info->charset = font.lfCharSet;
  }
  return 1;
}

}  // namespace qd
