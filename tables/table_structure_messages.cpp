// The table structure messages: rows and columns in and out, cells deleted, a table split
// at a row, cells merged and merged cells split.
#include "core/editor_instance.h"
#include "core/message_box.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "qd34.h"
#include "tables/table_announcements.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourNoMessageBoxes = 0x10;
constexpr uint16_t kSplitTooNarrowMessage = 178;

// A status reported through the out-parameter: a merge too narrow to split is told to the
// user (unless message boxes are off), every other code goes to the error road.
void ReportStatus(HWND window, CEditorInstance* instance, ErrorCode error) {
  if (error == kSplitTooNarrow) {
    if ((instance->behaviour_options & kBehaviourNoMessageBoxes) == 0) {
      ShowMessageById(window, kSplitTooNarrowMessage, instance, 0, 0, nullptr);
    }
    return;
  }
  if (error != kOk) ReportError(window, error);
}

void Announce(HWND window, CEditorInstance* instance) {
  (void)AnnounceNewTables(window, instance);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
}

}  // namespace

LRESULT HandleTableStructureMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    CEditorInstance* instance) {
  ErrorCode error = kOk;
  uint32_t result = 0;
  bool reported = false;  // the operation reports through the out-parameter
  try {
    switch (message) {
      case QDM_INSERTTABLEROWS:
        result = InsertTableRows(window, instance, static_cast<int>(wparam), static_cast<int>(lparam));
        if ((result & 0xFFFF) != 0) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
        break;
      case QDM_DELETETABLEROWS:
        result = DeleteSelectedRows(window, instance);
        break;
      case QDM_INSERTTABLECOLUMN:
        reported = true;
        result = InsertTableColumn(window, instance, static_cast<int>(wparam), &error) ? 1 : 0;
        if (result != 0) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
        break;
      case QDM_DELETETABLECELLS:
        reported = true;
        result = (wparam == 1 ? DeleteSelectedCells(window, instance, &error)
                              : DeleteSelectedColumns(window, instance, &error))
                     ? 1
                     : 0;
        if (result != 0) Announce(window, instance);
        break;
      case QDM_SPLITTABLE:
        result = SplitTableAtRow(window, instance, static_cast<int>(wparam), WCHAR{10}, 0);
        if ((result & 0xFFFF) != 0) Announce(window, instance);
        break;
      case QDM_MERGETABLECELLS:
        reported = true;
        if (wparam == 0) result = MergeSelectedCells(window, instance, &error) ? 1 : 0;
        else if (wparam == 1) result = SplitSelectedCells(window, instance, &error) ? 1 : 0;
        if (result != 0) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
        break;
      default:
        return 0;
    }
  } catch (const ErrorException& e) {
    ReportError(window, e.code);
    return 0;
  }
  if (reported) ReportStatus(window, instance, error);
  else if ((result >> 16) != 0) ReportError(window, static_cast<ErrorCode>(result >> 16));
  return static_cast<LRESULT>(result & 0xFFFF);
}

}  // namespace qd
