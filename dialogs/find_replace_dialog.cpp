/*
 * Runs a modeless search or replace window directly on a structure shared with its owner. Opening
 * picks the template, WM_INITDIALOG checks the structure and shows its contents, and only then is
 * its address kept in DWLP_USER for later messages. Typing updates the structure's text buffers at
 * once, while the flags are rebuilt from the check boxes when a button sends an event. Destroying
 * the window detaches the structure before the closing event goes out, so the owner can release it
 * then.
 */
#include "dialogs/find_replace_dialog.h"

#include "core/window_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/single_dialog.h"
#include "qd34.h"

namespace qd {
namespace {

constexpr UINT kFindTemplate = 27;
constexpr UINT kReplaceTemplate = 28;
constexpr UINT kFindHostTexts = 3900;
constexpr UINT kReplaceHostTexts = 4000;
// Requests for help, a hook or a custom template; InitFindReplaceDialog removes them from the
// structure itself.
constexpr uint32_t kIgnoredFlags = FR_SHOWHELP | FR_ENABLEHOOK | FR_ENABLETEMPLATE | FR_ENABLETEMPLATEHANDLE;
// The seven bits below FR_SHOWHELP, which NotifyFindReplace clears and sets anew for each event.
constexpr uint32_t kEventAndOptionFlags = 0x7F;
constexpr uint32_t kAreaFlags = kFindAreaMainText | kFindAreaTextFrames | kFindAreaHeadersFooters | kFindAreaFootnotes;
const int kFindHostTextIds[] = {81, 240, 41, 42, 43, 44, 47, 45, 46, 1, 2};
const int kReplaceHostTextIds[] = {81, 83, 240, 41, 42, 43, 44, 47, 45, 46, 1, 51, 52, 2};

struct AreaBox {
  int id;
  uint32_t flag;
};
constexpr AreaBox kAreaBoxes[] = {{kFindMainText, kFindAreaMainText},
                                  {kFindFootnotes, kFindAreaFootnotes},
                                  {kFindTextFrames, kFindAreaTextFrames},
                                  {kFindHeadersFooters, kFindAreaHeadersFooters}};

FindReplaceFields* RecordOf(HWND dialog) { return DialogRecord<FindReplaceFields>(dialog); }

// The replace pointer doubles as the mode, which is why InitFindReplaceDialog nulls it for a plain
// search.
bool IsReplace(const FindReplaceFields* record) { return record->replace_with != nullptr; }

// Characters a buffer takes besides its terminator.
int Room(uint16_t bytes) { return bytes / 2 > 0 ? bytes / 2 - 1 : 0; }

// The replace buttons are touched in replace mode only; otherwise typing a search text would turn
// on buttons that InitFindReplaceDialog has disabled.
void EnableButtons(HWND dialog, const FindReplaceFields* record, bool on) {
  EnableDialogItem(dialog, IDOK, on);
  if (IsReplace(record)) {
    EnableDialogItem(dialog, kFindReplaceOne, on);
    EnableDialogItem(dialog, kFindReplaceAll, on);
  }
}

// Shows the option's state; hidden or disabled as the flags say.
void ShowOption(HWND dialog, int id, bool checked, bool hidden, bool disabled) {
  // The state is set for hidden and disabled boxes too, because NotifyFindReplace reads it back
  // from the control whether or not the user can change it.
  CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
  if (hidden) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  if (disabled) EnableDialogItem(dialog, id, false);
}

// The text at most the buffer's room; false when the control did not take it.
bool PutText(HWND dialog, int id, const WCHAR* buffer, uint16_t bytes) {
  const int room = Room(bytes);
  std::u16string text;
  // EM_SETLIMITTEXT limits typing but not text set by the program, so the text is cut here. The
  // room also bounds the read when the buffer has no terminator: 10 bytes give at most 4
  // characters.
  for (int i = 0; i < room && buffer[i] != 0; ++i) text.push_back(buffer[i]);
  SendDlgItemMessageW(dialog, id, EM_SETLIMITTEXT, static_cast<WPARAM>(room), 0);
  return SetDlgItemTextW(dialog, id, text.c_str()) != FALSE;
}

void TextChanged(HWND dialog, FindReplaceFields* record, int id) {
  if (id == kFindText) {
    // Must be read before the next call overwrites the buffer. Comparing both states switches the
    // buttons only when the text becomes empty or stops being so.
    const bool was_empty = record->find_what[0] == 0;
    GetDlgItemTextW(dialog, kFindText, record->find_what, record->find_what_bytes / 2);
    const bool empty = record->find_what[0] == 0;
    if (was_empty != empty) EnableButtons(dialog, record, !empty);
  } else if (id == kReplaceText && IsReplace(record)) {
    GetDlgItemTextW(dialog, kReplaceText, record->replace_with, record->replace_with_bytes / 2);
  }
}

}  // namespace

int InitFindReplaceDialog(HWND dialog, FindReplaceFields* record) {
  // Two bytes hold just the terminator, so a usable search buffer needs more than that.
  if (record == nullptr || IsWindow(record->owner) == FALSE || record->find_what_bytes <= 2 ||
      record->find_what == nullptr) {
    return 0;
  }
  // Replacing needs both the control and a buffer that holds at least a terminator. A replace
  // template with a 1-byte buffer therefore runs as a plain search, with its replace controls
  // disabled below.
  const bool replace = GetDlgItem(dialog, kReplaceText) != nullptr && record->replace_with_bytes >= 2;
  if (replace && record->replace_with == nullptr) return 0;
  if (!replace) {
    record->replace_with = nullptr;
    record->replace_with_bytes = 0;
    for (int id : {kReplaceText, kFindReplaceOne, kFindReplaceAll}) EnableDialogItem(dialog, id, false);
  }
  record->flags &= ~kIgnoredFlags;
  const uint32_t flags = record->flags;
  SendDlgItemMessageW(dialog, kFindText, EM_SETLIMITTEXT, static_cast<WPARAM>(Room(record->find_what_bytes)), 0);
  if (record->find_what[0] == 0) EnableButtons(dialog, record, false);
  else if (!PutText(dialog, kFindText, record->find_what, record->find_what_bytes)) return 0;
  ShowOption(dialog, kFindMatchCase, (flags & FR_MATCHCASE) != 0, (flags & FR_HIDEMATCHCASE) != 0,
             (flags & FR_NOMATCHCASE) != 0);
  ShowOption(dialog, kFindWholeWord, (flags & FR_WHOLEWORD) != 0, (flags & FR_HIDEWHOLEWORD) != 0,
             (flags & FR_NOWHOLEWORD) != 0);
  if (replace) {
    SendDlgItemMessageW(dialog, kReplaceText, EM_SETLIMITTEXT, static_cast<WPARAM>(Room(record->replace_with_bytes)), 0);
    if (record->replace_with[0] != 0 && !PutText(dialog, kReplaceText, record->replace_with, record->replace_with_bytes)) {
      return 0;
    }
  }
  // The box means searching up, the opposite of FR_DOWN, so the flag is inverted here and again
  // when it is read back.
  ShowOption(dialog, kFindSearchUp, (flags & FR_DOWN) == 0, (flags & FR_HIDEUPDOWN) != 0, (flags & FR_NOUPDOWN) != 0);
  for (const AreaBox& box : kAreaBoxes) CheckDlgButton(dialog, box.id, (flags & box.flag) != 0 ? BST_CHECKED : BST_UNCHECKED);
  return 1;
}

// Clears the event, option and area bits and leaves others, such as the hide and disable flags, as
// they are. A closing event carries no options or areas. The structure's owner receives its
// address in a synchronous message, and the answer is passed back.
LRESULT NotifyFindReplace(HWND dialog, FindReplaceFields* record, uint32_t event) {
  record->flags &= ~(kEventAndOptionFlags | kAreaFlags);
  if (event == FR_DIALOGTERM) {
    record->flags |= FR_DIALOGTERM;
  } else {
    record->flags |= event;
    if (IsChecked(dialog, kFindMatchCase)) record->flags |= FR_MATCHCASE;
    if (IsChecked(dialog, kFindWholeWord)) record->flags |= FR_WHOLEWORD;
    if (!IsChecked(dialog, kFindSearchUp)) record->flags |= FR_DOWN;
    for (const AreaBox& box : kAreaBoxes) {
      if (IsChecked(dialog, box.id)) record->flags |= box.flag;
    }
  }
  // The owner window may be gone before the dialog; the flags are updated even so, but nothing is
  // sent.
  if (IsWindow(record->owner) == FALSE) return 0;
  return SendMessageW(record->owner, QDM_FINDREPLACEEVENT, 0, reinterpret_cast<LPARAM>(record));
}

INT_PTR CALLBACK FindReplaceDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  FindReplaceFields* record = RecordOf(dialog);
  if (message == WM_DESTROY) {
    (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
    if (record != nullptr) {
      // Detached before the event, so that a message arriving while the owner handles it no longer
      // finds the structure.
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      // The owner releases the structure on this event: it is not touched afterwards.
      (void)NotifyFindReplace(dialog, record, FR_DIALOGTERM);
    }
    return FALSE;
  }
  INT_PTR handled = FALSE;
  // Hosted messages are passed on only once a structure is attached; before that the switch below
  // sees them.
  if (record != nullptr && PassHostedDialogMessage(dialog, message, wparam, lparam, 0, &handled)) return handled;
  switch (message) {
    case WM_INITDIALOG: {
      const auto* values = reinterpret_cast<const FindReplaceDialogValues*>(lparam);
      const bool replace = GetDlgItem(dialog, kReplaceText) != nullptr;
      // With this language value, string_module holds a callback that supplies the texts and not a
      // module handle.
      if (values != nullptr && values->header.language == kHostTextLanguage) {
        const int* ids = replace ? kReplaceHostTextIds : kFindHostTextIds;
        const int count = replace ? static_cast<int>(std::size(kReplaceHostTextIds)) : static_cast<int>(std::size(kFindHostTextIds));
        SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(values->header.string_module), dialog, ids, count,
                               replace ? kReplaceHostTexts : kFindHostTexts, true);
      }
      // On failure the structure has not been attached yet, so the WM_DESTROY caused here sends no
      // FR_DIALOGTERM to the owner.
      if (values == nullptr || InitFindReplaceDialog(dialog, values->record) == 0) {
        DestroyWindow(dialog);
        return TRUE;
      }
      // Stored after the fields are filled, so an EN_CHANGE raised by filling them meets a null
      // record and writes nothing back.
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(values->record));
      return TRUE;
    }
    case WM_SETFONT:
      if (CreationOwner() != nullptr) MirrorWindowLikeOwner(dialog, CreationOwner());
      return FALSE;
    case WM_CLOSE:  // the system menu's Close: as Cancel
      DestroyWindow(dialog);
      return TRUE;
    case WM_DRAWITEM:
      return DrawDialogTitle(dialog, lparam, 240, 240, 0) ? TRUE : FALSE;
    case WM_COMMAND: {
      if (record == nullptr) return FALSE;
      const int id = LOWORD(wparam);
      const UINT code = HIWORD(wparam);
      if (code == EN_CHANGE && (id == kFindText || id == kReplaceText)) {
        TextChanged(dialog, record, id);
        return TRUE;
      }
      // BN_CLICKED is 0, the code that Enter and Escape also bring with IDOK and IDCANCEL from
      // dialog keyboard handling.
      if (code != BN_CLICKED) return FALSE;
      switch (id) {
        case IDOK: (void)NotifyFindReplace(dialog, record, FR_FINDNEXT); return TRUE;
        case kFindReplaceOne: (void)NotifyFindReplace(dialog, record, FR_REPLACE); return TRUE;
        case kFindReplaceAll: (void)NotifyFindReplace(dialog, record, FR_REPLACEALL); return TRUE;
        // A modeless dialog is ended with DestroyWindow, not EndDialog; the closing event follows
        // from WM_DESTROY.
        case IDCANCEL: DestroyWindow(dialog); return TRUE;
        default: return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// The window keeps the address in values->record, so that structure has to stay valid until the
// FR_DIALOGTERM event.
LRESULT OpenFindReplaceDialog(FindReplaceDialogValues* values) {
  const DialogHeader& h = values->header;
  // Any non-zero replace size selects the replace template. A null record falls back to the search
  // template and is then refused in WM_INITDIALOG.
  const UINT id = values->record != nullptr && values->record->replace_with_bytes != 0 ? kReplaceTemplate : kFindTemplate;
  HWND dialog = CreateHostedDialog(FindReplaceDlg, id, h.language, h.string_module, h.owner, static_cast<UINT>(h.resolution),
                                   values);
  return reinterpret_cast<LRESULT>(dialog);
}

}  // namespace qd
