// Filling the list change record and applying the dialog's choice.
#include "format/list_dialog.h"

#include <cstring>
#include <memory>

#include "core/module_state.h"
#include "dialogs/open_dialog.h"
#include "format/list_change.h"
#include "format/list_messages.h"
#include "format/list_numbering.h"
#include "format/paragraph_format_ops.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "undo/undo_data.h"

namespace qd {
namespace {

// Fills a zeroed record with the selection's list settings, shows it in the dialog and passes a
// confirmed modal answer on to the list change. OpenListDialog drives the steps in a fixed order:
// allocate, fill, run, terminate the text fields, apply. The record is the one channel to and from
// the dialog, and its unique_ptr frees it on each return or throw. The helpers report failure as
// null or an error code, which OpenListDialog turns into exceptions.
constexpr uint32_t kBehaviourDialogOpen = 0x100;

void TakeDefaultBullets(const ListAttributes& d, ListAttributes* r) {
  r->bullet_byte = d.bullet_byte;
  r->bullet_size = d.bullet_size;
  r->bullet_char = d.bullet_char;
  std::memcpy(r->bullet_font, d.bullet_font, sizeof(r->bullet_font));
}

struct RecordDeleter {
  void operator()(ListChangeRecord* record) const {
    // GMEM_FIXED makes the handle and the pointer the same value, so the typed pointer can go
    // straight to GlobalFree.
    if (record != nullptr) GlobalFree(record);
  }
};
using OwnedRecord = std::unique_ptr<ListChangeRecord, RecordDeleter>;

LRESULT RunListDialog(CEditorInstance* instance, bool hosted, ListChangeRecord* record) {
  HWND focus = GetFocus();
  instance->behaviour_options |= kBehaviourDialogOpen;
  const LRESULT result = OpenDialog(instance, QDDLG_BULLETS, 0, record);
  instance->behaviour_options &= ~kBehaviourDialogOpen;
  // The focus window may have been destroyed or hidden while the dialog ran, so it is checked
  // again before it gets the focus back.
  if (!hosted && focus != nullptr && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  return result;
}

}  // namespace

HGLOBAL AllocListChangeRecord(HWND window, CEditorInstance* instance) {
  RECT area{};
  // Reading the area before allocating leaves nothing to free when it fails.
  if (GetTextAreaRect(instance, &area, true) != kOk) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(ListChangeRecord));
  if (block == nullptr) return nullptr;
  auto* record = static_cast<ListChangeRecord*>(block);
  record->header.language = static_cast<int16_t>(instance->language_code);
  record->header.text_source = instance->string_module;
  record->header.owner = window;
  record->header.host_setting = instance->host_mode;
  record->header.resolution = instance->resolution_override;
  record->text_area = area;
  // A unit of 0 on the instance means none was chosen, and the module-wide measurement system
  // stands in.
  record->unit = instance->dialog_unit != 0 ? instance->dialog_unit : GetModuleState().measurement_system;
  return block;
}

ErrorCode FillListChangeRecord(CEditorInstance* instance, ListChangeRecord* record) {
  ErrorCode error = kOk;
  const int kinds = GetSelectionListAttributes(instance, &record->record, &error);
  if (error != kOk) return error;
  record->kind = static_cast<int16_t>(kinds);
  error = GetListLevelFormats(instance, record->levels);
  if (error != kOk) return error;
  const ListAttributes defaults = WindowListDefaults(instance);
  // Whatever the selection lacks comes from the defaults. With kinds 2 (bullets only) the bullet
  // fields stay as found and only the numbering is replaced; with kinds 1 the whole record is.
  if ((kinds & (kListKindBullets | kListKindNumbers)) == 0) record->record = defaults;
  if ((kinds & kListKindBullets) == 0) TakeDefaultBullets(defaults, &record->record);
  if ((kinds & kListKindNumbers) == 0) TakeNumbering(defaults, &record->record);
  TerminateListFields(&record->record);
  return kOk;
}

LRESULT OpenListDialog(HWND window, CEditorInstance* instance, WPARAM wparam) {
  const bool hosted = HIWORD(wparam) == 1;
  OwnedRecord record(static_cast<ListChangeRecord*>(AllocListChangeRecord(window, instance)));
  if (record == nullptr) ThrowError(kErrorListDialogRecord);
  record->header.hosted = hosted ? 1 : 0;
  ThrowIfError(FillListChangeRecord(instance, record.get()));
  const LRESULT result = RunListDialog(instance, hosted, record.get());
  // A hosted dialog's result goes back as it is, with nothing applied here.
  if (hosted || result != kDialogConfirmed) return result;
  // A dialog's answer is host-written memory too: its fields end inside their widths.
  TerminateListFields(&record->record);
  int kind = record->kind;
  // Only an exact 4 with the outline flag becomes 8; a mixed 6 passes unchanged. The undo data and
  // the change below both need this final kind.
  if (kind == kListKindNumbers && (record->record.list_flags & kListOutline) != 0) kind = kListKindOutline;
  AttachUndoData(window, QDM_LISTDIALOG, static_cast<WPARAM>(kind), &record->record, instance);
  return ApplyListKind(window, instance, kind, record->record, true);
}

}  // namespace qd
