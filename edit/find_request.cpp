/*
 * Performs a search or replacement at once by translating a request's flags and texts into a find
 * record and running it through ProcessFindEvent. A request naming areas may first be forwarded to
 * the window that owns the held record of its kind. The answer is read back from the record's
 * found position.
 */
#include "edit/find_request.h"

#include <cstring>

#include "core/errors.h"
#include "core/instance_access.h"
#include "edit/find_dialog_record.h"
#include "edit/find_event.h"
#include "edit/find_search.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr uint32_t kRequestAreas = QDFIND_MAINTEXT | QDFIND_TEXTFRAMES | QDFIND_HEADERSFOOTERS | QDFIND_FOOTNOTES;
constexpr int kAreaShift = 8;  // request area bits 0x1000.. become record area bits 0x100000..

bool TooLong(const WCHAR* text) {
  if (text == nullptr) return false;
  // A text of exactly kFindTextLimit characters passes, its terminator standing at that index;
  // nothing beyond it is read.
  for (int n = 0; n <= kFindTextLimit; ++n) {
    if (text[n] == 0) return false;
  }
  return true;
}

uint32_t RecordFlags(UINT message, uint32_t request) {
  uint32_t flags = (request & kRequestAreas) ? (request & kRequestAreas) << kAreaShift : kFindAreaMainText;
  if (message == QDM_FINDDIALOG) {
    flags |= FR_FINDNEXT;
  } else {
    flags |= (request & QDFIND_REPLACEALL) ? FR_REPLACEALL : FR_REPLACE;
  }
  // Searching down is the default, so the request's flag is inverted here: only QDFIND_UP leaves
  // FR_DOWN unset.
  if (!(request & QDFIND_UP)) flags |= FR_DOWN;
  if (request & QDFIND_MATCHCASE) flags |= FR_MATCHCASE;
  if (request & QDFIND_WHOLEWORD) flags |= FR_WHOLEWORD;
  return flags;
}

// The control a window belongs to: the window's top control window.
HWND ControlOf(HWND window) {
  LockedInstance instance(window);
  return instance ? GetFindTopWindow(window, instance.get()) : nullptr;
}

}  // namespace

LRESULT SearchWithRequest(HWND window, CEditorInstance* instance, UINT message, const FindRequest* request) {
  const FindDialogKind kind = message == QDM_FINDDIALOG ? FindDialogKind::kFind : FindDialogKind::kReplace;
  const bool areas = (request->flags & kRequestAreas) != 0;
  FindDialogRecord* held = GetFindRecord(kind);
  // Passed on to the window a dialog of this kind works on, but only inside the same
  // control: another control's document is never searched for this one.
  if (areas && held != nullptr && held->fr.owner != nullptr && held->fr.owner != window &&
      IsEditorWindow(held->fr.owner) && ControlOf(held->fr.owner) == GetFindTopWindow(window, instance)) {
    // The receiving window is the record's owner, so the owner test fails there and the request is
    // not passed on again.
    return SendMessageW(held->fr.owner, message, 0, reinterpret_cast<LPARAM>(request));
  }
  // Checked before a record is filled, so a refused request leaves the held one unchanged.
  if (TooLong(request->search) || (message == QDM_REPLACEDIALOG && TooLong(request->replacement))) {
    ReportError(window, QDERR_FIND_TEXTTOOLONG);
    return -1;
  }
  FindDialogRecord* record = areas ? held : nullptr;
  if (record == nullptr) {
    record = AllocFindRecord(kind == FindDialogKind::kReplace);
    if (record == nullptr) {
      ReportError(window, QDERR_FIND_NOMEMORY);
      return -1;
    }
    // A record made for a request with areas stays registered for later ones, which is why it is
    // not freed below.
    if (areas) SetFindRecord(kind, record);
  }
  record->fr.owner = window;
  record->fr.flags = RecordFlags(message, request->flags);
  // A held record may still carry options from earlier use, so they are rebuilt from this request
  // alone.
  record->options = 0;
  if (request->flags & QDFIND_NOSELECT) record->options |= kFindNoSelect;
  if (request->flags & QDFIND_NOMESSAGES) record->options |= kFindNoMessages;
  record->start_position = request->start;
  CopyFindText(record->find_what, request->search);
  CopyFindText(record->replace_with, message == QDM_REPLACEDIALOG ? request->replacement : nullptr);
  // Reset first, so that an event ending without a search answers -1 and not an earlier result.
  record->found_position = -1;
  ProcessFindEvent(window, instance, record);
  const LRESULT found = record->found_position;
  if (!areas) FreeFindRecord(record);
  return found;
}

}  // namespace qd
