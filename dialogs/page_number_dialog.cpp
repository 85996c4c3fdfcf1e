/*
 * Fills, tracks and reads back a dialog whose state lives in one PageNumberDialogValues record.
 * Start puts the record into the controls, button clicks switch the start field on or off, and
 * Confirm reads the controls back and hands over to End, where Cancel arrives too. End closes a
 * modal dialog with a result code, while a hosted one first sends its result to the owner and then
 * destroys its window. The WM_DESTROY case frees the hosted record, so nothing may touch it
 * afterwards.
 */
#include "dialogs/page_number_dialog.h"

#include <cstring>
#include <string>

#include "core/window_helpers.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/single_dialog.h"
#include "fields/text_field_access.h"
#include "qd34.h"

namespace qd {
namespace {

constexpr UINT kTemplate = 22;
constexpr UINT kHostTextBase = 3300;
constexpr UINT kInvalidValue = 19;
constexpr uint8_t kPageNumberType = 3;
constexpr uint8_t kPageCountType = 9;
constexpr uint32_t kContinueNumbering = 2048;
constexpr uint32_t kRestartNumbering = 1024;
constexpr uint16_t kFirstFormat = 3;
// The arrows stop at the top of the signed 16-bit range that UDM_SETRANGE works with; Confirm
// still takes typed numbers up to 65535.
constexpr int kSpinMaximum = 32767;
const int kHostTextIds[] = {31, 32, 240, 241, 33, 34, 1, 2};
// The position in this list plus kFirstFormat is the stored format: "a,b,c" at index 1 is 4, and
// the last entry is 7. Reordering the entries would change the meaning of stored values.
const char16_t* const kFormats[] = {u"1,2,3, ...", u"a,b,c, ...", u"A,B,C, ...", u"I,II,III, ...", u"i,ii,iii, ..."};

PageNumberDialogValues* RecordOf(HWND dialog) { return DialogRecord<PageNumberDialogValues>(dialog); }

// Shows the record's number, not the text last typed, so a field emptied by HideStart comes back
// with the stored value.
void ShowStart(HWND dialog, const PageNumberDialogValues* record) {
  EnableDialogItem(dialog, kPageNumberStart, true);
  SetDlgItemInt(dialog, kPageNumberStart, record->start_number, FALSE);
  SendDlgItemMessageW(dialog, kPageNumberSpin, UDM_SETPOS, 0, static_cast<LPARAM>(record->start_number));
}

// Disabling matters beyond the display: Confirm tests the enabled state and leaves start_number
// alone when the field is off.
void HideStart(HWND dialog) {
  EnableDialogItem(dialog, kPageNumberStart, false);
  SetDlgItemTextW(dialog, kPageNumberStart, u"");
}

void Refresh(HWND dialog, const PageNumberDialogValues* record) {
  const bool shown = record->show_page_number != 0;
  EnableDialogItem(dialog, kPageNumberContinue, shown);
  EnableDialogItem(dialog, kPageNumberStartAt, shown);
  if (shown) {
    CheckRadioButton(dialog, kPageNumberContinue, kPageNumberStartAt,
                     record->continue_numbering != 0 ? kPageNumberContinue : kPageNumberStartAt);
  } else {
    // CheckRadioButton has to check one button of its range, so leaving both empty takes two
    // separate calls.
    CheckDlgButton(dialog, kPageNumberContinue, BST_UNCHECKED);
    CheckDlgButton(dialog, kPageNumberStartAt, BST_UNCHECKED);
  }
  if (record->continue_numbering != 0) HideStart(dialog);
  else ShowStart(dialog, record);
}

void Start(HWND dialog, PageNumberDialogValues* record) {
  StartSingleDialog(dialog, &record->header, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase);
  // Remembers the opening choice, so that End tells the section only about a real change.
  record->continue_at_start = record->continue_numbering;
  HWND formats = GetDlgItem(dialog, kPageNumberFormats);
  for (const char16_t* format : kFormats) SendMessageW(formats, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(format));
  SendMessageW(formats, CB_SETCURSEL, static_cast<WPARAM>(record->number_format - kFirstFormat), 0);
  CheckRadioButton(dialog, kPageNumberShowNumber, kPageNumberShowCount,
                   record->show_page_number != 0 ? kPageNumberShowNumber : kPageNumberShowCount);
  // MAKELPARAM takes the upper limit in the low word and the lower limit in the high word, which
  // makes the range 1 to 32767.
  SendDlgItemMessageW(dialog, kPageNumberSpin, UDM_SETRANGE, 0, MAKELPARAM(kSpinMaximum, 1));
  Refresh(dialog, record);
}

void End(HWND dialog, PageNumberDialogValues* record, bool ok) {
  // A modal record belongs to the caller, so nothing is sent or freed here; the 1 passed for OK is
  // the value OpenPageNumberDialog tests for.
  if (record->header.hosted == 0) {
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    EndDialog(dialog, ok ? 1 : 0);
    return;
  }
  if (ok) {
    FieldTypeData data{};
    const uint32_t format = static_cast<uint32_t>(record->number_format) << 16;
    data.field_type = record->show_page_number != 0 ? kPageNumberType : kPageCountType;
    // The format sits in the high word and the start number in the low word: format 4 starting at
    // 12 gives 0x0004000C. A page count has no start, so its low word stays 0.
    data.type_value = record->show_page_number != 0 ? format | (record->start_number & 0xFFFF) : format;
    HWND owner = record->header.owner;
    SendMessageW(owner, QDM_SETFIELDTYPEDATA, record->field_id, reinterpret_cast<LPARAM>(&data));
    // The modal caller tells the section too; a hosted OK must not lose the choice.
    if ((record->continue_numbering != 0) != (record->continue_at_start != 0) && IsWindow(owner)) {
      HWND parent = GetParent(owner) != nullptr ? GetParent(owner) : owner;
      SendMessageW(parent, QDM_SETSECTIONFLAGS, static_cast<WPARAM>(record->section),
                   record->continue_numbering != 0 ? kContinueNumbering : kRestartNumbering);
    }
  }
  // DestroyWindow runs the WM_DESTROY case before it returns, and that frees the record, so this
  // has to be the last step. The test covers a dialog that was already destroyed while the owner
  // handled the messages above.
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

void Confirm(HWND dialog, PageNumberDialogValues* record) {
  const auto format = static_cast<int>(SendDlgItemMessageW(dialog, kPageNumberFormats, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL gives -1 when nothing is selected; the record then keeps its format.
  if (format >= 0) record->number_format = static_cast<uint16_t>(format + kFirstFormat);
  record->show_page_number = IsChecked(dialog, kPageNumberShowNumber) ? 1 : 0;
  record->continue_numbering = IsChecked(dialog, kPageNumberContinue) ? 1 : 0;
  if (IsDialogItemEnabled(dialog, kPageNumberStart)) {
    BOOL read = FALSE;
    const UINT start = GetDlgItemInt(dialog, kPageNumberStart, &read, FALSE);
    const std::u16string text = DialogItemText(dialog, kPageNumberStart, 16);
    // The length test also refuses padded input: "000012" reads as 12 but has six characters.
    // After a refusal the dialog stays open and start_number is unchanged.
    if (read == FALSE || start == 0 || start > 65535 || text.size() > 5) {
      ShowDialogMessageById(dialog, kInvalidValue, kPageNumberStart, record, false);
      return;
    }
    record->start_number = start;
  }
  End(dialog, record, true);
}

}  // namespace

INT_PTR CALLBACK PageNumberDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  PageNumberDialogValues* record = RecordOf(dialog);
  INT_PTR answer = FALSE;
  if (AnswerCommonDialogMessage(dialog, message, wparam, lparam, record != nullptr ? &record->header : nullptr,
                                &answer)) {
    return answer;
  }
  switch (message) {
    case WM_INITDIALOG:
      if (lparam != 0) Start(dialog, reinterpret_cast<PageNumberDialogValues*>(lparam));
      return TRUE;
    case WM_COMMAND: {
      if (record == nullptr) return FALSE;
      const int id = LOWORD(wparam);
      // Edit and combo box notifications carry a non-zero code and stop here; clicks have code 0,
      // as do the IDOK and IDCANCEL commands from Enter and Esc.
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      switch (id) {
        case kPageNumberShowNumber:
        case kPageNumberShowCount:
          record->show_page_number = id == kPageNumberShowNumber ? 1 : 0;
          Refresh(dialog, record);
          return TRUE;
        case kPageNumberContinue: HideStart(dialog); return TRUE;
        case kPageNumberStartAt: ShowStart(dialog, record); return TRUE;
        case IDOK: Confirm(dialog, record); return TRUE;
        case IDCANCEL: End(dialog, record, false); return TRUE;
        default: return FALSE;
      }
    }
    case WM_DESTROY:
      (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      // The pointer was fetched at the top of the procedure, so it is still usable after the
      // window's slot was cleared. Only hosted records are heap blocks; a modal one must not be
      // freed.
      if (record != nullptr && record->header.hosted != 0) GlobalFree(GlobalHandle(record));
      return FALSE;
    default:
      return FALSE;
  }
}

LRESULT OpenPageNumberDialog(PageNumberDialogValues* values) {
  const DialogHeader& header = values->header;
  if (header.hosted == 0) {
    const INT_PTR ended = RunModalDialog(PageNumberDlg, kTemplate, header.language, header.string_module, header.owner, values);
    return ended == 1 ? kDialogConfirmed : kDialogCancelled;
  }
  // With GMEM_FIXED the handle is itself the address, so it can be copied into directly. The copy
  // lets the caller's record go away while the hosted dialog is still open.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(PageNumberDialogValues));
  if (block == nullptr) return 0;
  std::memcpy(block, values, sizeof(PageNumberDialogValues));
  HWND dialog = CreateHostedDialog(PageNumberDlg, kTemplate, header.language, header.string_module, header.owner,
                                   static_cast<UINT>(header.resolution), block);
  // Without a window there is no WM_DESTROY to free the copy, and the caller gets 0.
  if (dialog == nullptr) GlobalFree(block);
  return reinterpret_cast<LRESULT>(dialog);
}

}  // namespace qd
