/*
 * Shows the part names of the caller's record in a modal list and reports whether a choice was
 * confirmed. The record travels as the creation parameter: WM_INITDIALOG hands it to Start, which
 * fills the list and preselects an entry, and later messages fetch it through DialogRecord.
 * Confirming writes the selection into the same record before EndDialog, so the caller finds it
 * there when the modal call returns.
 */
#include "dialogs/document_part_dialog.h"

#include "core/window_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/single_dialog.h"

namespace qd {
namespace {

constexpr UINT kTemplate = 33;
constexpr UINT kHostTextBase = 4500;
const int kHostTextIds[] = {81, 1};

void Start(HWND dialog, DocumentPartDialogValues* record) {
  StartSingleDialog(dialog, &record->header, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase);
  HWND list = GetDlgItem(dialog, kDocumentPartList);
  for (int i = 0, n = CountNameList(record->names); i < n; ++i) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetNameListEntry(record->names, i)));
  }
  SendMessageW(list, LB_SETCURSEL, record->selected, 0);
}

}  // namespace

INT_PTR CALLBACK DocPartSelectionDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* record = DialogRecord<DocumentPartDialogValues>(dialog);
  if (message == WM_DESTROY || IsHostedDialogMessage(message)) {
    // A dialog procedure's return value mainly says that the message was handled, so the actual
    // result goes through DWLP_MSGRESULT.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, HandleHostedDialogMessage(dialog, message, wparam, lparam, 0));
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      if (lparam != 0) Start(dialog, reinterpret_cast<DocumentPartDialogValues*>(lparam));
      return TRUE;  // the list box takes the focus
    case WM_SETFONT:
      if (CreationOwner() != nullptr) MirrorWindowLikeOwner(dialog, CreationOwner());
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const UINT code = HIWORD(wparam);
      // Code 0 covers a click on OK as well as Enter; the null check covers commands that arrive
      // before a record is attached.
      if (record != nullptr && ((id == IDOK && code == 0) || (id == kDocumentPartList && code == LBN_DBLCLK))) {
        // Without a selection LB_GETCURSEL answers -1, which the cast turns into 0xFFFF.
        record->selected = static_cast<uint16_t>(SendDlgItemMessageW(dialog, kDocumentPartList, LB_GETCURSEL, 0, 0));
        EndDialog(dialog, IDOK);
      }
      return TRUE;  // Escape's IDCANCEL too: the dialog cannot be cancelled
    }
    default:
      return FALSE;
  }
}

LRESULT OpenDocumentPartDialog(DocumentPartDialogValues* values) {
  const DialogHeader& header = values->header;
  const INT_PTR ended =
      RunModalDialog(DocPartSelectionDlg, kTemplate, header.language, header.string_module, header.owner, values);
  return ended == IDOK ? kDialogConfirmed : kDialogFailed;
}

}  // namespace qd
