// The language dialog's procedure. The list is filled through the system's locale
// enumeration, whose callback has no context: the dialog being filled is a process-wide
// value, set only around the enumeration on the dialogs' thread.
#include "dialogs/language_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/window_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/owner_draw_target.h"
#include "qd34.h"

namespace qd {
namespace {

constexpr UINT kLanguageTemplate = 25;
constexpr UINT kHostTextBase = 3700;
constexpr int kNameCapacity = 80;
constexpr int kMarkGap = 4;
const int kHostTextIds[] = {81, 41, 42, 1, 2};

HWND g_fill_target = nullptr;

// Null before WM_INITDIALOG has stored the record and again after Release, so callers on those
// paths must test it.
LanguageDialogValues* RecordOf(HWND dialog) {
  return reinterpret_cast<LanguageDialogValues*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

HWND List(HWND dialog) { return GetDlgItem(dialog, kLanguageList); }

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The name doubles as the list's text and as the search key for SelectName. A failed query,
// including a name too long for the buffer, gives an empty string, and both users then skip the
// locale.
std::u16string LanguageName(LCID locale) {
  WCHAR name[kNameCapacity] = {};
  const int n = GetLocaleInfoW(locale, LOCALE_SLANGUAGE, name, kNameCapacity);
  if (n <= 0) return {};
  name[kNameCapacity - 1] = 0;
  return name;
}

void SelectName(HWND dialog, LCID locale) {
  const std::u16string name = LanguageName(locale);
  // Searches the whole list from the top for the first item that begins with the name, ignoring
  // case. Without a match the present selection stays.
  if (!name.empty()) SendMessageW(List(dialog), CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
}

UINT OwnResolution(HWND dialog) {
  const UINT own = GetWindowDpi(dialog);
  return own != 0 ? own : 96;
}

// The larger of the mark size and the font height, so neither is cut off. The mark size steps down
// to 16, 24 or 32: a system check mark of 28 pixels gives 24, one of 20 gives 16.
int ItemHeight(HWND dialog, UINT resolution) {
  const int check = GetSystemMetricDpiAware(SM_CYMENUCHECK, resolution);
  const int mark = check >= 32 ? 32 : check >= 24 ? 24 : 16;
  HDC dc = GetDC(dialog);
  // The metrics are those of the selected font, so the dialog's own font goes in first and the old
  // one comes back before the context is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  return std::max(mark, static_cast<int>(metrics.tmHeight));
}

// Frees what a hosted record owns and the record; every run clears the user slot, so a
// second release does nothing.
void Release(HWND dialog) {
  LanguageDialogValues* record = RecordOf(dialog);
  // The slot is cleared for modal records too, but those stay with the caller and nothing of
  // theirs is freed.
  SetWindowLongPtrW(dialog, DWLP_USER, 0);
  if (record == nullptr || record->header.hosted == 0) return;
  for (int i = 0; i < 2; ++i) {
    const HGLOBAL list = record->lists[i];
    if (list != nullptr) GlobalFree(list);
    const HBITMAP bitmap = record->bitmaps[i];
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
  GlobalFree(GlobalHandle(record));
}

void Start(HWND dialog, LanguageDialogValues* record) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
  // With this language value the header's string_module carries the host's text callback instead
  // of a module handle.
  if (record->header.language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(record->header.string_module), dialog, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, true);
  }
  g_fill_target = dialog;
  // The enumeration calls back before it returns, so the target is needed only for the length of
  // this call.
  EnumSystemLocalesW(FM_EnumLocales, LCID_SUPPORTED);
  g_fill_target = nullptr;
  const uint16_t language = record->language;
  // The list must be full by now, since the selection searches it by name. The values 0 and 0xFFFF
  // name no single language and select nothing.
  if (language >= 1 && language <= 0xFFFE) SelectName(dialog, language);
  // One of the two boxes is always disabled: an owner that detects languages offers detection, any
  // other offers no language. Both mean language 0; a mixed language shows as the third state, and
  // only in the no language box.
  if (record->has_language_callback != 0) {
    EnableWindow(GetDlgItem(dialog, kLanguageNoneBox), FALSE);
    CheckDlgButton(dialog, kLanguageDetectBox, language == 0 ? BST_CHECKED : BST_UNCHECKED);
  } else {
    CheckDlgButton(dialog, kLanguageNoneBox,
                   language == 0 ? BST_CHECKED : language == kLanguageMixed ? BST_INDETERMINATE : BST_UNCHECKED);
    EnableWindow(GetDlgItem(dialog, kLanguageDetectBox), FALSE);
  }
}

void End(HWND dialog, LanguageDialogValues* record, int result) {
  if (record->header.hosted == 0) {
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    EndDialog(dialog, result == 1 ? 1 : 0);
    return;
  }
  // A nested dialog reports OK and Cancel alike, as a click of the opener's own button. The result
  // is stored before the message goes out, while the record is still alive.
  if (record->opener_button != 0 && record->opener_window != nullptr) {
    record->opener_result = result;
    HWND opener = record->opener_window;
    SendMessageW(opener, WM_COMMAND, static_cast<WPARAM>(record->opener_button),
                 reinterpret_cast<LPARAM>(GetDlgItem(opener, record->opener_button)));
  } else if (result == 1 && record->language != kLanguageMixed) {
    // No language chosen is no change: 0xFFFF would open this dialog again.
    SendMessageW(record->header.owner, QDM_SETTEXTLANGUAGE, record->language, 0);
  }
  // The receiver may have destroyed the dialog while handling the message. WM_DESTROY has released
  // the record in that case, so nothing more is touched.
  if (IsWindow(dialog) == FALSE) return;
  // Released ahead of the destruction; the release in WM_DESTROY then finds an empty slot.
  Release(dialog);
  DestroyWindow(dialog);
}

void Confirm(HWND dialog, LanguageDialogValues* record) {
  const auto index = static_cast<int>(SendMessageW(List(dialog), CB_GETCURSEL, 0, 0));
  // Without a selection the record keeps the language it came with, so an untouched mixed value
  // stays 0xFFFF and End sends no change.
  if (index >= 0) {
    record->language = static_cast<uint16_t>(SendMessageW(List(dialog), CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  }
  // A ticked box wins over the list. The indeterminate state does not count as ticked.
  if (Checked(dialog, kLanguageNoneBox) || Checked(dialog, kLanguageDetectBox)) record->language = 0;
  End(dialog, record, 1);
}

// Keeps the list and the boxes exclusive: ticking a box clears the selection, and unticking it
// selects the name the system gives for locale 0. The indeterminate state leaves the list alone.
void BoxClicked(HWND dialog, int id) {
  const UINT state = IsDlgButtonChecked(dialog, id);
  if (state == BST_CHECKED) SendMessageW(List(dialog), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  else if (state == BST_UNCHECKED) SelectName(dialog, 0);
}

// Draws the mark in its slot when the item's primary language is in the list; the slot is
// kept either way. Pictures go to a device context only: an SVG picture keeps the slot empty.
void DrawMark(const OwnerDrawTarget& target, HGLOBAL list, HBITMAP picture, uint16_t language, RECT* rect) {
  // Without a list or a picture no slot is taken at all, and the name starts further left.
  if (list == nullptr || picture == nullptr) return;
  BITMAP info{};
  if (GetObjectW(picture, sizeof(info), &info) == 0) return;
  const auto* ids = static_cast<const uint32_t*>(GlobalLock(list));
  bool match = false;
  if (ids != nullptr) {
    // The list ends at its 0 or at the end of the block, whichever comes first.
    const size_t count = GlobalSize(list) / sizeof(uint32_t);
    for (size_t i = 0; i < count && ids[i] != 0; ++i) {
      // The low ten bits of a language id are its primary language: 0x0407 and 0x0807, German in
      // Germany and in Switzerland, both give 0x007 and match each other.
      if ((ids[i] & 0x3FF) == (language & 0x3FFu)) match = true;
    }
    GlobalUnlock(list);
  }
  // An SVG target counts 15 units to the pixel, so a picture 16 pixels wide takes 240.
  const int width = target.Svg() ? info.bmWidth * 15 : info.bmWidth;
  const int height = target.Svg() ? info.bmHeight * 15 : info.bmHeight;
  if (match && !target.Svg()) {
    HDC dc = target.context().dc();
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, picture);
    // Centred in the row: a 16-pixel picture in a 24-pixel row starts 4 pixels down.
    BitBlt(dc, rect->left, rect->top + (rect->bottom - rect->top - height) / 2, width, height, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
  // Moves the left edge even when nothing was drawn, so that the names of all rows line up.
  rect->left += width + target.Length(kMarkGap);
}

void DrawItem(HWND dialog, const LanguageDialogValues* record, const DRAWITEMSTRUCT& item) {
  const UINT resolution = record->header.resolution != 0 ? static_cast<UINT>(record->header.resolution) : OwnResolution(dialog);
  const OwnerDrawTarget target(item, resolution);
  RECT rect = item.rcItem;
  const auto language = static_cast<uint16_t>(item.itemData);
  // Each mark moves the left edge of rect, so the fill, the text and the focus frame below begin
  // to the right of the slots and leave the marks uncovered.
  for (int i = 0; i < 2; ++i) DrawMark(target, record->lists[i], record->bitmaps[i], language, &rect);
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  target.Fill(rect, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  std::u16string text;
  const LRESULT length = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
  // The reported length leaves out the terminator, so 79 characters are the most the buffer takes.
  // An error (-1) or a longer text draws the row without a name.
  if (length >= 0 && length < kNameCapacity) {
    WCHAR buffer[kNameCapacity] = {};
    SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(buffer));
    text = buffer;
  }
  RECT text_rect{rect.left + target.Length(1), rect.top, rect.right, rect.bottom};
  target.Text(item.hwndItem, text, text_rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
              GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  if ((item.itemState & ODS_FOCUS) != 0) target.Focus(rect);
}

}  // namespace

LCID ParseLocaleString(const WCHAR* text) {
  if (text == nullptr) return 0;
  while (*text == u' ' || *text == u'\t' || *text == u'\n') ++text;
  LCID value = 0;
  for (;; ++text) {
    const WCHAR c = *text;
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;  // the system writes upper case
    if (digit < 0) break;
    // Each digit shifts the value by four bits: "00000407" passes through 0x4 and 0x40 to 0x407.
    // Text without digits gives 0.
    value = value << 4 | static_cast<LCID>(digit);
  }
  return value;
}

// Returns TRUE on every path, since FALSE would end the enumeration; a locale without a name is
// merely skipped. Called while no list is being filled, it adds nothing.
BOOL CALLBACK FM_EnumLocales(LPWSTR locale) {
  const LCID id = ParseLocaleString(locale);
  HWND list = g_fill_target != nullptr ? List(g_fill_target) : nullptr;
  if (list == nullptr) return TRUE;
  const std::u16string name = LanguageName(id);
  if (name.empty()) return TRUE;
  const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  // The identifier goes to the index the list returned, because a sorted list may insert anywhere.
  // The mask drops the sort order: 0x00010407 is stored as 0x0407.
  if (index >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(id & 0xFFFF));
  return TRUE;
}

INT_PTR CALLBACK LanguageDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  LanguageDialogValues* record = RecordOf(dialog);
  // Handled ahead of the shared hosted handling, so that the record is released in every run.
  if (message == WM_DESTROY) {
    const LRESULT answer = HandleHostedDialogMessage(dialog, WM_DESTROY, wparam, lparam, 0);
    Release(dialog);
    // A dialog procedure hands back a message's result through this slot together with TRUE.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
    return TRUE;
  }
  INT_PTR handled = FALSE;
  if (record != nullptr &&
      PassHostedDialogMessage(dialog, message, wparam, lparam, static_cast<UINT>(record->header.resolution), &handled)) {
    return handled;
  }
  switch (message) {
    case WM_INITDIALOG: {
      auto* given = reinterpret_cast<LanguageDialogValues*>(lparam);
      if (given != nullptr) Start(dialog, given);
      return TRUE;
    }
    case WM_SETFONT:
      // The font arrives before WM_INITDIALOG, when no record is attached yet; the owner therefore
      // comes from the creation state.
      if (CreationOwner() != nullptr) MirrorWindowLikeOwner(dialog, CreationOwner());
      return FALSE;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      if (measure == nullptr || measure->CtlID != kLanguageList) return FALSE;
      // The list asks for its height while it is being created, also before the record is
      // attached, so the resolution comes from the creation state or the window itself.
      const UINT creating = CreationResolution();
      measure->itemHeight = static_cast<UINT>(ItemHeight(dialog, creating != 0 ? creating : OwnResolution(dialog)));
      return TRUE;
    }
    case WM_DPICHANGED: {
      if (record == nullptr) return FALSE;
      const UINT resolution =
          record->header.resolution != 0 ? static_cast<UINT>(record->header.resolution) : OwnResolution(dialog);
      const int height = ItemHeight(dialog, resolution);
      // Index -1 sets the height of the selection field; index 0 sets that of the rows in a list
      // of fixed item height.
      SendMessageW(List(dialog), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
      SendMessageW(List(dialog), CB_SETITEMHEIGHT, 0, height);
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      // The item number is -1 when the selection field is drawn with nothing selected.
      if (item == nullptr || item->CtlID != kLanguageList || record == nullptr || static_cast<int>(item->itemID) < 0) {
        return FALSE;
      }
      DrawItem(dialog, record, *item);
      return TRUE;
    }
    case WM_COMMAND: {
      if (record == nullptr) return TRUE;
      const int id = LOWORD(wparam);
      const UINT code = HIWORD(wparam);
      if (id == IDOK && code == 0) Confirm(dialog, record);
      else if (id == IDCANCEL && code == 0) End(dialog, record, 2);
      else if (id == kLanguageList && code == CBN_SELCHANGE) {
        // Setting a box from code sends no click, so this does not lead back into BoxClicked.
        CheckDlgButton(dialog, kLanguageNoneBox, BST_UNCHECKED);
        CheckDlgButton(dialog, kLanguageDetectBox, BST_UNCHECKED);
      } else if ((id == kLanguageNoneBox || id == kLanguageDetectBox) && code == BN_CLICKED) {
        BoxClicked(dialog, id);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

LRESULT OpenLanguageDialog(LanguageDialogValues* values) {
  const DialogHeader& header = values->header;
  if (header.hosted == 0) {
    const INT_PTR ended =
        RunModalDialog(LanguageDlg, kLanguageTemplate, header.language, header.string_module, header.owner, values);
    return ended == 1 ? kDialogConfirmed : kDialogCancelled;
  }
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(LanguageDialogValues));
  if (block == nullptr) return 0;
  auto* copy = static_cast<LanguageDialogValues*>(block);
  std::memcpy(static_cast<void*>(copy), values, sizeof(*copy));
  // The copy owns the marks and lists from now on.
  for (int i = 0; i < 2; ++i) {
    // The caller's handles are cleared, so that a caller freeing its record does not free what the
    // dialog still draws with.
    values->bitmaps[i] = nullptr;
    values->lists[i] = nullptr;
  }
  HWND dialog = CreateHostedDialog(LanguageDlg, kLanguageTemplate, header.language, header.string_module, header.owner,
                                   static_cast<UINT>(header.resolution), copy);
  if (dialog == nullptr) {
    // Without a dialog the ownership goes back: the caller's record gets its handles again before
    // the copy is freed.
    for (int i = 0; i < 2; ++i) {
      values->bitmaps[i] = copy->bitmaps[i];
      values->lists[i] = copy->lists[i];
    }
    GlobalFree(block);
  }
  return reinterpret_cast<LRESULT>(dialog);
}

}  // namespace qd
