/*
 * Gives the rest of the editor one place to call for field upkeep, mostly by passing the call on.
 * The footnote functions work on the instance's footnote range list, which may be null, and treat
 * that as no footnotes. In that list edit_page tells whether footnotes are being edited, and the
 * window lookup, the hit test and the teardown rely on it.
 */
#include "fields/field_services.h"

#include "core/editor_instance.h"
#include "fields/comment_popup.h"
#include "fields/field_data_table.h"
#include "fields/footnote_area.h"
#include "fields/footnote_insert.h"
#include "fields/footnote_texts.h"
#include "fields/form_fields.h"
#include "fields/range_field_list.h"
#include "core/instance_access.h"
#include "qdwin/kernel.h"
#include "qdwin/windows.h"

namespace qd {

int FlushFormFieldChanges(HWND window, CEditorInstance* instance) {
  FlushFormFieldNotices(window, instance);
  return 1;
}

void PurgeMarkedFieldData(CEditorInstance* instance) { (void)PurgeFieldDataMarks(instance); }

void FreeFieldDataTable(CEditorInstance* instance) { FreeFieldData(instance); }

void DestroyFootnoteWindows(HWND /*window*/, CEditorInstance* instance) {
  if (RangeFieldList* list = instance->range_fields[kFootnoteRangeKind]) {
    DestroyFootnoteWindowsOf(list);
    // The list itself stays; with edit_page at 0, GetFootnoteEditWindow answers null whatever
    // edit_window still holds.
    list->edit_page = 0;
    list->edit_first = list->edit_last = 0;
    list->anchor_x = list->anchor_y = -1;
  }
}

HWND GetFootnoteEditWindow(const CEditorInstance* instance) {
  const RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
  return list != nullptr && list->edit_page != 0 ? list->edit_window : nullptr;
}

bool HasPendingFootnoteRenumbering(const CEditorInstance* instance) {
  const RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
  // A renumber_from of 0 means that no renumbering is waiting.
  return list != nullptr && list->renumber_from != 0;
}

void RenumberFootnotes(HWND window, CEditorInstance* instance) { (void)RenumberFootnoteReferences(window, instance); }

void PlaceNestedEditors(HWND window, CEditorInstance* instance, HDC dc) {
  // The comment pop-up is moved whether or not there is a footnote list.
  MoveCommentPopupOf(window, instance);
  if (RangeFieldList* list = instance->range_fields[kFootnoteRangeKind]) PositionFootnoteEditor(list, window, instance, dc);
}

HWND NestedFieldWindowFromPoint(HWND window, POINT screen) {
  // The pop-up is asked first, so it wins where it overlaps the footnote editor, and the instance
  // is not locked for it.
  if (HWND popup = CommentPopupFromPoint(window, screen)) return popup;
  LockedInstance instance(window);
  if (!instance) return nullptr;
  HWND editor = GetFootnoteEditWindow(instance.get());
  // The stored handle may outlive its window, and GetWindowRect would then leave the rectangle
  // empty.
  if (editor == nullptr || !IsWindow(editor)) return nullptr;
  RECT place{};
  GetWindowRect(editor, &place);
  // Both the point and the rectangle are in screen coordinates. The right and bottom edges are
  // outside: in a window from 100 to 300, x 299 hits and 300 does not.
  return PtInRect(&place, screen) ? editor : nullptr;
}

void CloseFormFieldPopup() {}

void DestroyCommentPopup() { DestroyOpenCommentPopup(); }

HWND GetCommentPopupWindow() { return OpenCommentPopupWindow(); }

// HandlePopupOwnerDraw and ApplyCalendarDate: fields/form_field_popup.cpp.

// IsSelectionEditable, CanEditFormFieldAt and CanEditCurrentFormField: fields/edit_permissions.cpp.

}  // namespace qd
