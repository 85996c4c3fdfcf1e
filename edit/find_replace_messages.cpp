// The find and replace messages: the dialogs' button events, replace all without a dialog,
// and opening the dialogs or searching at once with a FindRequest.
#include "core/errors.h"
#include "core/message_families.h"
#include "edit/find_dialog_record.h"
#include "edit/find_dialogs.h"
#include "edit/find_event.h"
#include "edit/find_replace.h"
#include "edit/find_request.h"
#include "qd34.h"

namespace qd {
namespace {

// lParam: the search text, its terminator, then the replacement. A search text too long for
// the record is refused rather than cut: a shortened text would replace other matches.
LRESULT FindText(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const auto* search = reinterpret_cast<const WCHAR*>(lparam);
  if (search == nullptr) return 0;
  int length = 0;
  while (search[length] != 0) ++length;
  const WCHAR* replacement = search + length + 1;
  int replacement_length = 0;
  while (replacement[replacement_length] != 0) ++replacement_length;
  if (length > kFindTextLimit || replacement_length > kFindTextLimit) {
    ReportError(window, QDERR_FIND_TEXTTOOLONG);
    return 0;
  }
  FindDialogRecord* record = AllocFindRecord(true);
  if (record == nullptr) {
    ReportError(window, QDERR_FIND_NOMEMORY);
    return 0;
  }
  record->fr.owner = window;
  record->fr.flags = static_cast<uint32_t>(wparam);
  record->options = kFindNoMessages;
  CopyFindText(record->find_what, search);
  CopyFindText(record->replace_with, replacement);
  PrepareSearchText(record);
  const uint32_t count = ReplaceAll(window, instance, record);
  FreeFindRecord(record);
  return count > 0 ? 1 : 0;
}

LRESULT DialogEvent(HWND window, LPARAM lparam, CEditorInstance* instance) {
  auto* record = reinterpret_cast<FindDialogRecord*>(lparam);
  if (record == nullptr) {
    record = GetFindRecord(FindDialogKind::kReplace);
    if (record == nullptr) record = GetFindRecord(FindDialogKind::kFind);
    if (record == nullptr) return 0;
  }
  if (record->fr.flags & FR_DIALOGTERM) {
    EndFindDialog(record);
  } else {
    ProcessFindEvent(window, instance, record);
  }
  return 0;
}

}  // namespace

LRESULT HandleFindReplaceMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                 CEditorInstance* instance) {
  switch (message) {
    case QDM_FINDREPLACEEVENT:
      return DialogEvent(window, lparam, instance);
    case QDM_FINDTEXT:
      return FindText(window, wparam, lparam, instance);
    case QDM_FINDDIALOG:
    case QDM_REPLACEDIALOG: {
      if (lparam == 0) {
        const FindDialogKind kind = message == QDM_FINDDIALOG ? FindDialogKind::kFind : FindDialogKind::kReplace;
        return OpenFindDialog(window, instance, kind);
      }
      return SearchWithRequest(window, instance, message, reinterpret_cast<const FindRequest*>(lparam));
    }
    default:
      return 0;
  }
}

}  // namespace qd
