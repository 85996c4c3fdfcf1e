// The table editing messages. Built so far: inserting tables (QDM_INSERTTABLE and the dialog
// road QDM_INSERTTABLEDIALOG, whose dialog is not built yet and so inserts nothing); the
// column, attribute, border and line-information messages still answer 0.
#include "core/message_families.h"
#include "core/notifications.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "edit/selection_ends.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/table_insertion.h"
#include "tables/table_queries.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourExtentsChanged = 0x400;  // the cached character extents are measured again
constexpr WPARAM kNotifyCreated = 0x100;

LRESULT InsertTableMessage(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (lparam == 0) return 0;
  const uint32_t mode = static_cast<uint32_t>(wparam) & 0xFF;
  const uint32_t result = InsertTable(window, instance, mode, lparam);
  const auto answer = static_cast<uint16_t>(result & 0xFFFF);
  if (answer != 0) {
    (void)InvalidateRect(window, nullptr, FALSE);
    instance->behaviour_options |= kBehaviourExtentsChanged;
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, mode == 0 ? kReformatChanged : kReformatAll);
    if ((wparam & kNotifyCreated) != 0 && answer > 0x7FFF) QueueNotification(instance, QDN_TABLECREATED, answer, 1);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
  if ((result >> 16) != 0) ReportError(window, static_cast<ErrorCode>(result >> 16));
  return answer;
}

// Whether a table command can be carried out on the selection now.
LRESULT CanEditTable(WPARAM query, const CEditorInstance* instance) {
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

}  // namespace

LRESULT HandleTableEditMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  try {
    switch (message) {
      case QDM_INSERTTABLE:
        return InsertTableMessage(window, wparam, lparam, instance);
      case QDM_INSERTTABLEDIALOG:
        return 0;  // the Insert Table dialog comes with the dialogs
      case QDM_CANEDITTABLE:
        return CanEditTable(wparam, instance);
      default:
        return 0;
    }
  } catch (const ErrorException& e) {
    ReportError(window, e.code);
    return 0;
  }
}

}  // namespace qd
