#include "fields/field_services.h"

#include "core/editor_instance.h"
#include "fields/field_data_table.h"
#include "fields/form_fields.h"
#include "qdwin/kernel.h"

namespace qd {

int FlushFormFieldChanges(HWND window, CEditorInstance* instance) {
  FlushFormFieldNotices(window, instance);
  return 1;
}

void PurgeMarkedFieldData(CEditorInstance* instance) { (void)PurgeFieldDataMarks(instance); }

void FreeFieldDataTable(CEditorInstance* instance) { FreeFieldData(instance); }

void DestroyFootnoteWindows(HWND /*window*/, CEditorInstance* /*instance*/) {}

HWND GetFootnoteEditWindow(const CEditorInstance* /*instance*/) { return nullptr; }

bool HasPendingFootnoteRenumbering(const CEditorInstance* /*instance*/) { return false; }

void RenumberFootnotes(HWND /*window*/, CEditorInstance* /*instance*/) {}

void CloseFormFieldPopup() {}

void DestroyCommentPopup() {}

HWND GetCommentPopupWindow() { return nullptr; }

LRESULT HandlePopupOwnerDraw(HWND, UINT, WPARAM, LPARAM) { return 0; }

void ApplyCalendarDate(HWND /*window*/, LPARAM /*notification*/) {}

// IsSelectionEditable, CanEditFormFieldAt and CanEditCurrentFormField: fields/edit_permissions.cpp.

}  // namespace qd
