/*
 * Each function returns a reference to its own static record, zero-filled at first.
 */
#include "edit/popup_records.h"

namespace qd {

ContextMenuRecord& LastContextMenu() {
  static ContextMenuRecord record{};
  return record;
}

SelectionPopupRecord& LastSelectionPopup() {
  static SelectionPopupRecord record{};
  return record;
}

}  // namespace qd
