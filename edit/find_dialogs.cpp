#include "edit/find_dialogs.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/behaviour_bits.h"
#include "core/errors.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/find_replace_dialog.h"
#include "dialogs/open_dialog.h"
#include "edit/dialog_keyboard_hook.h"
#include "edit/find_target.h"
#include "edit/input_services.h"
#include "edit/selection_ends.h"
#include "io/selection_text.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr uint16_t kUnicodeTextWithBreaks = 8;
constexpr uint32_t kTextCutAtFields = 0x10000;
constexpr uint32_t kBehaviourDialogOpen = 0x100;
constexpr uint16_t kHostModeOwnerDraws = 4;

ModelessDialog ModelessKind(FindDialogKind kind) {
  return kind == FindDialogKind::kFind ? ModelessDialog::kFind : ModelessDialog::kReplace;
}

// Besides the characters the Part names, CR goes too: the text comes with breaks as CR LF,
// and a search text ending in CR could never match a paragraph end.
bool IsTrimmed(WCHAR c) { return c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 14 || c == 31 || c == 32; }

// The record of the kind when it still has a usable dialog; a record whose dialog window has
// gone is freed.
FindDialogRecord* LiveRecord(FindDialogKind kind) {
  FindDialogRecord* record = GetFindRecord(kind);
  if (record != nullptr && (record->dialog == nullptr || !IsWindow(record->dialog))) {
    SetModelessDialog(ModelessKind(kind), nullptr);
    FreeFindRecord(record);
    record = nullptr;
  }
  return record;
}

bool PlacesDialogs(const CEditorInstance* instance) {
  return !(instance->behaviour_options & kBehaviourHostedDisplay) || instance->host_mode == kHostModeOwnerDraws;
}

}  // namespace

void GetSelectionForFind(const CEditorInstance* instance, WCHAR* buffer) {
  buffer[0] = 0;
  if (IsSelectionEmpty(instance)) return;
  std::vector<uint8_t> bytes;
  if (GetSelectionAsText(instance, kUnicodeTextWithBreaks, kTextCutAtFields, &bytes) != kOk) return;
  const size_t count = bytes.size() / sizeof(WCHAR);
  std::vector<WCHAR> text(count + 1, 0);
  if (count > 0) std::memcpy(text.data(), bytes.data(), count * sizeof(WCHAR));
  size_t first = 0;
  size_t last = 0;
  while (last < count && text[last] != 0) ++last;
  while (first < last && IsTrimmed(text[first])) ++first;
  while (last > first && IsTrimmed(text[last - 1])) --last;
  if (last - first > static_cast<size_t>(kFindTextLimit)) last = first + kFindTextLimit;
  std::memcpy(buffer, text.data() + first, (last - first) * sizeof(WCHAR));
  buffer[last - first] = 0;
}

LRESULT OpenFindDialog(HWND window, CEditorInstance* instance, FindDialogKind kind) {
  const bool replace = kind == FindDialogKind::kReplace;
  FindDialogRecord* record = LiveRecord(kind);
  const bool open = record != nullptr;
  if (record == nullptr) record = AllocFindRecord(replace);
  if (record == nullptr) {
    ReportError(window, QDERR_FIND_NODIALOGRECORD);
    return 0;
  }
  // An empty selection keeps the text of the last search.
  WCHAR selected[kFindBufferBytes / 2];
  GetSelectionForFind(instance, selected);
  if (selected[0] != 0) CopyFindText(record->find_what, selected);
  if (open && record->fr.owner != nullptr) {
    (void)SetFindTargetWindow(window, instance, record);
    return reinterpret_cast<LRESULT>(record->dialog);
  }
  record->fr.owner = window;
  record->fr.flags = kFindDialogStartFlags;
  record->start_position = -1;
  record->found_position = -1;
  FindReplaceDialogValues values{};
  // A modeless dialog is always made the hosted way; it is placed beside its owner below
  // unless the host shows it.
  FillDialogHeader(window, instance, true, 0, &values.header);
  values.record = &record->fr;
  instance->behaviour_options |= kBehaviourDialogOpen;
  const LRESULT opened = OpenDialog(instance, QDDLG_FINDREPLACE, 0, &values);
  instance->behaviour_options &= ~kBehaviourDialogOpen;
  auto dialog = reinterpret_cast<HWND>(opened);
  if (opened == kDialogFailed || !IsWindow(dialog)) {
    SetModelessDialog(ModelessKind(kind), nullptr);
    FreeFindRecord(record);
    return 0;
  }
  record->dialog = dialog;
  SetFindRecord(kind, record);
  SetModelessDialog(ModelessKind(kind), dialog);
  if (PlacesDialogs(instance)) {
    PlaceDialogBesideOwner(dialog, window);
    ShowWindow(dialog, SW_SHOWNA);
    InstallDialogHook(window);
  }
  return opened;
}

void EndFindDialog(FindDialogRecord* record) {
  HWND owner = record->fr.owner;
  record->fr.owner = nullptr;
  if (owner != nullptr && IsWindow(owner)) RefreshFindHighlight(owner, nullptr);
  for (FindDialogKind kind : {FindDialogKind::kFind, FindDialogKind::kReplace}) {
    if (GetFindRecord(kind) != record) continue;
    SetModelessDialog(ModelessKind(kind), nullptr);
    FreeFindRecord(record);
  }
  RemoveDialogHook();
}

void DestroyFindDialogs() {
  for (FindDialogKind kind : {FindDialogKind::kFind, FindDialogKind::kReplace}) {
    const FindDialogRecord* record = GetFindRecord(kind);
    HWND dialog = record != nullptr && record->dialog != nullptr ? record->dialog : GetModelessDialog(ModelessKind(kind));
    // The dialog may end its record itself as it goes (FR_DIALOGTERM), so the record is
    // looked up again afterwards.
    if (dialog != nullptr && IsWindow(dialog)) (void)DestroyWindow(dialog);
    SetModelessDialog(ModelessKind(kind), nullptr);
    FreeFindRecord(GetFindRecord(kind));
  }
  RemoveDialogHook();
}

}  // namespace qd
