// WM_CLEAR: the Delete key and the host's clear. The dispatch gate has already checked that
// the selection (or the current form field) may be edited.
#include "core/errors.h"
#include "core/message_families.h"
#include "edit/deleting.h"
#include "edit/edit_bits.h"
#include "edit/edit_positions.h"
#include "fields/footnote_keys.h"
#include "fields/footnote_texts.h"
#include "fields/typing_field_services.h"
#include "layout/update_area.h"
#include "objects/selected_object_deletion.h"
#include "qdwin/windows.h"

namespace qd {

LRESULT HandleClearMessage(HWND window, UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/,
                           CEditorInstance* instance) {
  if (!IsSelectionFieldDeletable(instance) || SelectionCoversLockedFieldEnd(instance)) {
    BeepForRefusal(instance);
    return 0;
  }
  // An object being edited or selected goes instead of text.
  if (ObjectToClear(instance) != 0) return static_cast<LRESULT>(ClearSelectedObject(window, instance));
  // Delete right before a footnote reference first selects the reference (not in the
  // footnote windows, whose references lead their texts).
  if (GetDlgCtrlID(window) != static_cast<int>(kFootnoteWindowId) &&
      ExpandCaretOverFootnoteRef(instance, kFootnoteKeyDelete)) {
    (void)RedrawControl(window, nullptr, instance);
    return 1;
  }
  const uint32_t result = ClearSelectionOrChar(window, instance, delete_flags::kClearMessage);
  ReportError(window, ErrorOf(result));
  return StatusOf(result);
}

}  // namespace qd
