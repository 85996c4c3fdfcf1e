#include "fields/field_services.h"

#include "core/editor_instance.h"
#include "fields/field_data_table.h"
#include "fields/form_fields.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourReadOnly = 0x1;

}  // namespace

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

int IsSelectionEditable(const CEditorInstance* instance) {
  return (instance->behaviour_options & kBehaviourReadOnly) != 0 ? 0 : 1;
}

bool CanEditFormFieldAt(const CEditorInstance* /*instance*/, uint32_t /*flags*/) { return false; }

bool CanEditCurrentFormField(const CEditorInstance* /*instance*/) { return false; }

}  // namespace qd
