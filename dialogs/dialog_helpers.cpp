/*
 * Puts dialog messages before the user and fills or cleans combo boxes, drawing texts from the
 * language and module that a dialog's DialogHeader names. The message functions form a chain: the
 * variants that take a string id load the text, one appends a measure, and both end in
 * ShowDialogMessage, which finds the header again through the dialog's DWLP_USER slot. That slot
 * must therefore be set before a message can appear, even when the caller passes the record
 * itself.
 */
#include "dialogs/dialog_helpers.h"

#include <algorithm>
#include <string>

#include "core/localized_strings.h"
#include "dialogs/dialog_units.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/open_dialog.h"

namespace qd {
namespace {

constexpr int kMessageCapacity = 255;
constexpr size_t kMeasureTextLimit = 80;

// Reads null until the dialog has stored its record in the slot, so callers must test the result.
const DialogHeader* HeaderOf(HWND dialog) {
  return reinterpret_cast<const DialogHeader*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

}  // namespace

std::u16string LoadDialogText(UINT id, const DialogHeader* header) {
  WCHAR text[kMessageCapacity];
  const int n = LoadLocalizedString(id, text, kMessageCapacity, static_cast<uint16_t>(header->language),
                                    header->string_module);
  // The loader's result serves as the text's length; a negative one is clamped to 0 and gives an
  // empty string.
  return std::u16string(text, static_cast<size_t>(std::max(n, 0)));
}

void AddDialogStrings(HWND dialog, int combo, UINT first, int count, const DialogHeader* header) {
  for (int i = 0; i < count; ++i) {
    const std::u16string text = LoadDialogText(first + static_cast<UINT>(i), header);
    SendDlgItemMessageW(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void ShowDialogMessage(HWND dialog, const WCHAR* text, int field, bool to_parent) {
  const DialogHeader* header = HeaderOf(dialog);
  if (header == nullptr || text == nullptr) return;
  if (header->hosted != 0) {
    // A parent is used only when it exists; otherwise the message goes to the dialog's own window.
    HWND target = to_parent && GetParent(dialog) != nullptr ? GetParent(dialog) : dialog;
    SendMessageW(target, kHostShowMessage, 0, reinterpret_cast<LPARAM>(text));
  } else {
    WCHAR caption[256] = {};
    GetWindowTextW(dialog, caption, 256);
    MessageBoxW(dialog, text, caption, MB_OK | MB_ICONINFORMATION);
  }
  // The message box or the host's handler runs before this point and may have destroyed the
  // dialog, hence the second look at the window.
  if (field != 0 && IsWindow(dialog)) {
    HWND control = GetDlgItem(dialog, field);
    if (control != nullptr) {
      // The range 0 to -1 selects the whole text, so the user's next keystroke replaces the faulty
      // entry.
      SendMessageW(control, EM_SETSEL, 0, -1);
      SetFocus(control);
    }
  }
}

void ShowDialogMessageById(HWND dialog, UINT string_id, int field, const void* record, bool to_parent) {
  if (record == nullptr) return;
  const std::u16string text = LoadDialogText(string_id, static_cast<const DialogHeader*>(record));
  ShowDialogMessage(dialog, text.c_str(), field, to_parent);
}

void ShowDialogMessageWithMeasure(HWND dialog, UINT string_id, int field, const void* record, int twips, int unit,
                                  bool to_parent) {
  if (record == nullptr) return;
  const auto* header = static_cast<const DialogHeader*>(record);
  std::u16string text = LoadDialogText(string_id, header);
  if (twips != 0) {
    // The scale is also the divisor of the printed number: at 100 a value of 125 prints as 1.25,
    // at 10 it prints as 12.5.
    const int scale = unit == kUnitMillimetres ? 10 : 100;  // one decimal for mm, two otherwise
    WCHAR number[24];
    FormatFixed(TwipsToUnit(twips, unit == kUnitMillimetres || unit == kUnitInches ? unit : kUnitCentimetres, scale),
                number, scale);
    // Any unit other than millimetres and inches is named as centimetres, matching the conversion
    // above, so number and name agree.
    const UINT unit_name = unit == kUnitMillimetres ? 8 : unit == kUnitInches ? 25 : 219;
    const std::u16string pieces[] = {u" ", number, u" ", LoadDialogText(unit_name, header), u"."};
    for (const std::u16string& piece : pieces) {
      // Stops at the first piece that would bring the text to 80 characters and drops the later
      // ones too. A 76-character text takes the space (77) but not "1.25" (81).
      if (text.size() + piece.size() >= kMeasureTextLimit) break;
      text += piece;
    }
  }
  ShowDialogMessage(dialog, text.c_str(), field, to_parent);
}

void RemoveAdjacentDuplicates(HWND combo) {
  auto text_at = [combo](int i) {
    const LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // One character more than the reported length, because CB_GETLBTEXT also writes the
    // terminator; the resize below cuts it off again. An error length of -1 yields an empty text.
    std::u16string text(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1, u'\0');
    if (n >= 0) SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
    return text;
  };
  // Runs from the end so that a deletion moves only entries already compared. Equal entries that
  // are apart survive: A, A, B, A becomes A, B, A.
  for (int i = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)) - 1; i > 0; --i) {
    if (text_at(i) == text_at(i - 1)) SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
  }
}

void FillComboFromList(HWND dialog, int combo, HGLOBAL list) {
  HWND box = GetDlgItem(dialog, combo);
  if (box == nullptr) return;
  // Emptied before the list is looked at, so a null list leaves an empty box rather than the old
  // entries.
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  if (list == nullptr) return;
  // The block's size is only an upper bound, since GlobalSize may answer more than was asked for
  // at allocation.
  const SIZE_T characters = GlobalSize(list) / sizeof(WCHAR);
  const auto* text = static_cast<const WCHAR*>(GlobalLock(list));
  if (text == nullptr) return;
  size_t at = 0;
  // A block that lacks its closing empty string ends the walk at its own end.
  while (at < characters && text[at] != 0) {
    size_t end = at;
    while (end < characters && text[end] != 0) ++end;
    const std::u16string entry(text + at, end - at);
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    // Steps over the terminator. For "A", "BC" and the closing empty string the walk starts at 0,
    // 2 and 5, and stops there.
    at = end + 1;
  }
  GlobalUnlock(list);
}

void PlaceDialogBesideOwner(HWND dialog, HWND owner) {
  int shift = 0;
  // A hidden owner has no useful place on screen, so its visible root owner stands in, with the
  // dialog moved 50 pixels left and down from that window's corner.
  if (owner != nullptr && !IsWindowVisible(owner)) {
    HWND root = GetAncestor(owner, GA_ROOTOWNER);
    if (root != nullptr && IsWindowVisible(root)) {
      owner = root;
      shift = 50;
    }
  }
  RECT owner_rect{};
  GetWindowRect(owner, &owner_rect);
  RECT monitor{};
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  HMONITOR near = MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST);
  if (near != nullptr && GetMonitorInfoW(near, &info)) monitor = info.rcMonitor;
  else GetWindowRect(GetDesktopWindow(), &monitor);
  RECT own{};
  GetWindowRect(dialog, &own);
  // Aligns the dialog's top right corner with the owner's, held within the monitor: an owner
  // ending at 2000 on a monitor ending at 1920 puts a 400 wide dialog at 1520.
  const int right = std::min(owner_rect.right, monitor.right);
  const int top = std::max(owner_rect.top, monitor.top);
  SetWindowPos(dialog, nullptr, right - (own.right - own.left) - shift, top + shift, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace qd
