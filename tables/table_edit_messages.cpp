// The table editing messages: inserting tables (QDM_INSERTTABLEDIALOG may leave the size to
// the Insert Table dialog), column boundaries, what table commands can be done now, cell
// attributes and frame lines with the table properties dialog, laid-out lines and row
// positions, and the formula module's lists.
#include "core/message_families.h"
#include "core/notifications.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "edit/selection_ends.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/cell_attribute_block.h"
#include "tables/formula_bridge.h"
#include "tables/table_attribute_record.h"
#include "tables/table_columns.h"
#include "tables/table_dialog_openers.h"
#include "tables/table_insertion.h"
#include "tables/table_layout_answers.h"
#include "tables/table_queries.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourExtentsChanged = 0x400;  // the cached character extents are measured again
// Lies above the mode's low byte, so wParam 0x103 means mode 3 with the notification wanted.
constexpr WPARAM kNotifyCreated = 0x100;

// Splits InsertTable's result: the low word is the answer, 0 when nothing was inserted, and the
// high word an error to report.
LRESULT InsertTableMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  // QDM_INSERTTABLEDIALOG may pass 0: in mode 0 that reads as 0 rows and 0 columns, which makes
  // InsertTable ask for the size.
  if (lparam == 0 && message == QDM_INSERTTABLE) return 0;
  const uint32_t mode = static_cast<uint32_t>(wparam) & 0xFF;
  const bool hosted = ((wparam >> 16) & 0xFFFF) == 1;
  LRESULT hosted_result = 0;
  // The pointer itself tells InsertTable that the dialog is to be hosted; null asks for a modal
  // one.
  const uint32_t result = InsertTable(window, instance, mode, lparam, hosted ? &hosted_result : nullptr);
  // The hosted dialog is open and no table exists yet, so there is nothing to lay out or announce.
  // When a size was given no dialog opens, hosted_result stays 0 and the insertion is finished
  // below.
  if (hosted && hosted_result != 0) return hosted_result;
  const auto answer = static_cast<uint16_t>(result & 0xFFFF);
  if (answer != 0) {
    (void)InvalidateRect(window, nullptr, FALSE);
    instance->behaviour_options |= kBehaviourExtentsChanged;
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, mode == 0 ? kReformatChanged : kReformatAll);
    // InsertTable answers 1 when the new cells joined a neighbouring table; that fails this test,
    // so a join sends only the content notification.
    if ((wparam & kNotifyCreated) != 0 && answer > 0x7FFF) QueueNotification(instance, QDN_TABLECREATED, answer, 1);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
  if ((result >> 16) != 0) ReportError(window, static_cast<ErrorCode>(result >> 16));
  return answer;
}

// Whether a table command can be carried out on the selection now.
LRESULT CanEditTable(WPARAM query, const CEditorInstance* instance) {
  // Queries 2, 4 and 7 need a caret without selection inside a table, while 3, 5 and 6 need
  // selected cells; 8 and 9 leave the decision to the merge and split tests.
  switch (query) {
    case 1:
      return IsSelectionEmpty(instance) ? 1 : 0;
    case 2:
    case 4:
    case 7:
      return IsSelectionEmpty(instance) &&
                     GetTableHandleAtPos(instance->caret.block, instance->caret.offset, 1) != 0
                 ? 1
                 : 0;
    case 3:
    case 5:
    case 6:
      return GetSelectionTableCells(instance, nullptr, nullptr) ? 1 : 0;
    case 8:
      return CanMergeSelectedCells(instance) ? 1 : 0;
    case 9:
      return CanSplitSelectedCell(instance) ? 1 : 0;
    default:
      return 0;
  }
}

// The end of the attribute messages: a new layout of the cells or of the table.
LRESULT FinishAttributes(HWND window, CEditorInstance* instance, uint32_t result, int16_t table, ErrorCode* error) {
  *error = static_cast<ErrorCode>(result >> 16);
  // Answers 0 and 1 go back as they are, without layout or notification. From 2 on something
  // changed: 3 and 4 lay out the table again from the selection's first block, other values
  // reformat what changed.
  const uint32_t answer = result & 0xFFFF;
  if (answer < 2) return answer;
  if (answer == 3 || answer == 4) {
    SelectionRange range{};
    (void)GetSelectionTableCells(instance, &range, nullptr);
    (void)RelayoutTable(window, instance, range.block_a, table, nullptr, answer == 4 ? 2 : 0);
  } else {
    (void)InvalidateRect(window, nullptr, FALSE);
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
  }
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  // 3 and 4 only choose the layout above; the sender sees 2 for each change.
  return 2;
}

// Does not free the block. The two setters below free the one they had built, and a block sent
// with QDM_APPLYTABLEATTRBLOCK stays with its sender.
LRESULT ApplyBlock(HWND window, CEditorInstance* instance, HGLOBAL block, const CellAttrRecord* record,
                   ErrorCode* error) {
  if (block == nullptr) return 0;
  int16_t table = 0;
  const uint32_t result = ApplyCellAttrBlock(instance, block, record, &table);
  return FinishAttributes(window, instance, result, table, error);
}

LRESULT SetTableAttributes(HWND window, LPARAM lparam, CEditorInstance* instance, ErrorCode* error) {
  auto* a = reinterpret_cast<TableAttributeRecord*>(lparam);
  if (a == nullptr) return 0;
  // The format is checked before a block is built, so a refused one changes no cell. A null or
  // empty format skips the check.
  if (a->number_format != nullptr && *a->number_format != 0) {
    int32_t position = 0;
    const uint32_t code = CallValidateNumberFormat(instance, a->number_format, &position);
    if (code != 0) {
      // Reported counting from 1: a fault at position 0 is stored as 1.
      a->error_position = static_cast<uint16_t>(position + 1);
      *error = static_cast<ErrorCode>(code | kFormulaStatusBits);
      return 0;
    }
  }
  HGLOBAL block = ApplyTableAttributesToBlock(instance, a, error);
  if (block == nullptr) return 0;
  // Borrows the caller's format string, so only the block is freed afterwards.
  CellAttrRecord record{};
  record.value_type = a->value_type;
  record.number_format = a->number_format;
  const LRESULT answer = ApplyBlock(window, instance, block, &record, error);
  GlobalFree(block);
  return answer;
}

LRESULT SetTableBorders(HWND window, LPARAM lparam, CEditorInstance* instance, ErrorCode* error) {
  HGLOBAL block = SetBordersInBlock(instance, static_cast<uint32_t>(lparam), error);
  if (block == nullptr) return 0;
  // Border changes lie wholly in the block, so no record with strings goes along.
  const LRESULT answer = ApplyBlock(window, instance, block, nullptr, error);
  GlobalFree(block);
  return answer;
}

LRESULT GetTableBorders(LPARAM lparam, CEditorInstance* instance) {
  auto* out = reinterpret_cast<uint32_t*>(lparam);
  uint32_t bits = 0;
  int16_t table = 0;
  // The caller's value is left untouched when the selection gives no border bits.
  if (out == nullptr || !GetSelectionBorderBits(instance, &bits, &table)) return 0;
  *out = bits;
  return TRUE;
}

}  // namespace

// Messages leave in two ways. Those that can set error break out of the switch and have it
// reported once at the end; the others return directly, and InsertTableMessage reports its own
// errors.
LRESULT HandleTableEditMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  ErrorCode error = kOk;
  LRESULT answer = 0;
  try {
    switch (message) {
      case QDM_GETTABLECOLUMNS:
        return GetTableColumnLayout(instance);
      case QDM_SETTABLECOLUMNS:
        return SetTableColumnsMessage(window, wparam, lparam, instance);
      case QDM_GETTABLEATTR: {
        auto* a = reinterpret_cast<TableAttributeRecord*>(lparam);
        answer = a != nullptr && GetTableAttributes(instance, a, &error) ? TRUE : FALSE;
        break;
      }
      case QDM_SETTABLEATTR:
        answer = SetTableAttributes(window, lparam, instance, &error);
        break;
      case QDM_SETTABLEBORDERS:
        answer = SetTableBorders(window, lparam, instance, &error);
        break;
      case QDM_GETTABLEBORDERS:
        answer = GetTableBorders(lparam, instance);
        break;
      case QDM_APPLYTABLEATTRBLOCK:
        // wParam carries the block's handle and lParam the record that goes with it.
        answer = ApplyBlock(window, instance, reinterpret_cast<HGLOBAL>(wparam),
                            reinterpret_cast<const CellAttrRecord*>(lparam), &error);
        break;
      case QDM_GETLINETABLEINFO:
        return GetLineTableInfo(instance, static_cast<int32_t>(wparam), lparam);
      case QDM_GETTABLEROWPOSITIONS:
        return GetTableRowPositions(instance, static_cast<int>(wparam & 0xFFFF));
      case QDM_GETFORMULAFUNCTIONS:
        return reinterpret_cast<LRESULT>(CallGetSupportedFormulaFunctions(instance));
      case QDM_GETNUMBERFORMATS:
        return reinterpret_cast<LRESULT>(CallGetSupportedNumberFormats(instance));
      case QDM_INSERTTABLE:
      case QDM_INSERTTABLEDIALOG:
        return InsertTableMessage(window, message, wparam, lparam, instance);
      case QDM_TABLEATTRDIALOG: {
        // After a modal OK the block is already applied when this returns, so only layout and
        // notification remain. The message's error variable is passed to both steps.
        const TableAttributesOutcome opened = OpenTableAttributesForSelection(window, wparam, instance, &error);
        // Hosted the window answers; modal the apply answers after OK, the dialog otherwise.
        answer = opened.answer != 2 || ((wparam >> 16) & 0xFFFF) == 1
                     ? opened.answer
                     : FinishAttributes(window, instance, opened.applied, opened.table, &error);
        break;
      }
      case QDM_CANEDITTABLE:
        return CanEditTable(wparam, instance);
      default:
        return 0;
    }
  } catch (const ErrorException& e) {
    // A thrown error ends the message with 0, whatever answer had been reached.
    ReportError(window, e.code);
    return 0;
  }
  // Reporting does not alter the answer: a change that also raised an error still returns 2.
  if (error != kOk) ReportError(window, error);
  return answer;
}

}  // namespace qd
