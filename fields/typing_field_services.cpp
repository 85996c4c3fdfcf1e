#include "fields/typing_field_services.h"

namespace qd {

bool IsFieldEditableAt(const CEditorInstance* /*instance*/) { return true; }

uint32_t HandleFormFieldKey(HWND /*window*/, CEditorInstance* /*instance*/, const WCHAR* /*typed*/) { return 0; }

bool IsSelectionFieldDeletable(const CEditorInstance* /*instance*/) { return true; }

bool SelectionCoversLockedFieldEnd(const CEditorInstance* /*instance*/) { return false; }

bool RangeCoversLockedFieldEnd(const CEditorInstance* /*instance*/, int32_t /*position*/) { return false; }

void MarkFormFieldChanged(HWND /*window*/, CEditorInstance* /*instance*/) {}

void UpdateFieldHighlight(HWND /*window*/, CEditorInstance* /*instance*/, uint16_t /*old_field*/) {}

}  // namespace qd
