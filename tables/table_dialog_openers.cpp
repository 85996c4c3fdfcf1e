/*
 * Opens the two table dialogs by filling a record on the stack, running the dialog over it and
 * turning the record into a result for the caller. Both openers go through Run, which marks the
 * editor while the dialog is being opened or run and restores the focus. After a modal run the
 * record is read and its memory released here; a hosted dialog that opened keeps what it was
 * given. The properties opener also applies the cell block and records undo data, while the size
 * opener inserts nothing itself.
 */
#include "tables/table_dialog_openers.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/module_state.h"
#include "core/wide_text.h"
#include "dialogs/insert_table_dialog.h"
#include "dialogs/open_dialog.h"
#include "dialogs/table_attributes_dialog.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "qdwin/user.h"
#include "tables/cell_attribute_block.h"
#include "undo/undo_data.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourDialogOpen = 0x100;
constexpr int16_t kFormulaAndFormat = 6;
constexpr WPARAM kLastUnit = 255;
constexpr uint16_t kDefaultRows = 4, kDefaultColumns = 5;
constexpr int32_t kSmallestColumn = 72;
constexpr uint8_t kDefaultRowFlags = 0x5;

int32_t g_last_table_page = 0;  // the page the table properties dialog showed last

int32_t DialogUnitOf(const CEditorInstance* instance) {
  return instance->dialog_unit != 0 ? instance->dialog_unit : GetModuleState().measurement_system;
}

// Runs the dialog with the dialog-open bit set, then gives the focus back after a modal run.
LRESULT Run(CEditorInstance* instance, int kind, bool hosted, void* record) {
  // Read before the dialog opens, because the dialog may take the focus; it is given back below
  // only if that window still exists and is visible.
  HWND focus = GetFocus();
  instance->behaviour_options |= kBehaviourDialogOpen;
  const LRESULT result = OpenDialog(instance, kind, 0, record);
  instance->behaviour_options &= ~kBehaviourDialogOpen;
  if (!hosted && focus != nullptr && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  return result;
}

}  // namespace

TableAttributesOutcome OpenTableAttributesForSelection(HWND window, WPARAM wparam, CEditorInstance* instance,
                                                       ErrorCode* error) {
  TableAttributesOutcome outcome{};
  const bool hosted = ((wparam >> 16) & 0xFFFF) == 1;
  TableAttributesDialogRecord record{};
  record.settings.string_flags = kFormulaAndFormat;
  HGLOBAL block = BuildCellAttrBlock(instance, &record.settings, &outcome.table, error);
  if (block == nullptr) return outcome;
  FillDialogHeader(window, instance, hosted, g_last_table_page, &record.header);
  // A low word of 255 takes the instance's own dialog unit, or the module's measurement system
  // when that is 0; other values go to the dialog unchanged.
  const WPARAM unit = wparam & 0xFFFF;
  record.unit = unit == kLastUnit ? DialogUnitOf(instance) : static_cast<int32_t>(unit);
  record.block = block;
  record.formula_module = instance->formula_module;
  outcome.answer = Run(instance, QDDLG_TABLEATTRIBUTES, hosted, &record);
  if (hosted && outcome.answer != 0) return outcome;  // the dialog owns the block and the strings
  // Kept after a cancelled run too, so the next opening starts on the page last shown.
  if (!hosted) g_last_table_page = record.header.first_page;
  if (outcome.answer == kDialogConfirmed) {
    outcome.applied = ApplyCellAttrBlock(instance, record.block, &record.settings, &outcome.table);
    // The low word is the result and the high word the error, so 0x00050002 still counts as a
    // change; below 2 no undo data is attached.
    if ((outcome.applied & 0xFFFF) >= 2) {
      AttachUndoData(window, QDM_TABLEATTRDIALOG, reinterpret_cast<WPARAM>(record.block), &record.settings, instance);
    }
  }
  // Block and strings are released last, since both the apply and the undo call above use them.
  if (record.block != nullptr) GlobalFree(record.block);
  if (record.settings.formula != nullptr) SysFreeString(record.settings.formula);
  if (record.settings.number_format != nullptr) SysFreeString(record.settings.number_format);
  return outcome;
}

TableSizeAnswer AskTableSize(HWND window, CEditorInstance* instance, int32_t available, int32_t largest, bool hosted,
                             TableSizeChoice* choice, LRESULT* hosted_window) {
  InsertTableDialogRecord record{};
  FillDialogHeader(window, instance, hosted, 0, &record.header);
  record.unit = DialogUnitOf(instance);
  record.rows = kDefaultRows;
  record.columns = kDefaultColumns;
  record.smallest_width = kSmallestColumn;  // an empty insertion point needs no more
  record.row_flags = kDefaultRowFlags;
  record.available_width = available;
  record.largest_width = largest;
  const LRESULT result = Run(instance, QDDLG_INSERTTABLE, hosted, &record);
  // A hosted run leaves choice untouched, as the size is not known when the call returns.
  if (hosted) {
    if (hosted_window != nullptr) *hosted_window = result;
    return result != 0 ? TableSizeAnswer::kHosted : TableSizeAnswer::kNone;
  }
  if (result != kDialogConfirmed) return TableSizeAnswer::kNone;
  choice->rows = record.rows;
  choice->columns = record.columns;
  choice->width = record.fixed_width;
  choice->row_options = record.row_flags;
  choice->name = nullptr;
  if (record.text != nullptr) {
    const auto n = static_cast<size_t>(GetWideTextLength(record.text));
    // The name moves from global memory to new[], which the caller can delete[]; n + 1 includes
    // the terminating zero.
    choice->name = new WCHAR[n + 1];
    std::memcpy(choice->name, record.text, sizeof(WCHAR) * (n + 1));
    GlobalFree(record.text);
  }
  return TableSizeAnswer::kChosen;
}

}  // namespace qd
