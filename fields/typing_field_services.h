// What typing and deleting ask of the fields code: whether text at a place may change, the
// form-field keys and the notices after a field's text changed.
//
// Field flags 0x01 and 0x02 decide whether a selection may be deleted. Not built yet: form
// fields, protection of typing and locked range-field ends (every such edit is allowed, no
// key is taken and nothing is to be told).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Whether the field at the caret lets typed characters in.
bool IsFieldEditableAt(const CEditorInstance* instance);
// Tab between form fields and Space on a check box (modifiers QDMOD_); 0 when the key is not
// a field's. Defined with the form fields.
uint32_t HandleFormFieldKey(HWND window, CEditorInstance* instance, const WCHAR* typed, uint16_t modifiers);
// Whether the selected fields may be deleted.
bool IsSelectionFieldDeletable(const CEditorInstance* instance);
// Whether the selection covers the locked end of a target or of a footnote reference.
bool SelectionCoversLockedFieldEnd(const CEditorInstance* instance);
// Whether the character ending at (or starting at, forward) the document position is a
// locked end of a target or of a footnote reference.
bool RangeCoversLockedFieldEnd(const CEditorInstance* instance, int32_t position);
// Marks the current field changed when it is a drop-down, text or date field.
void MarkFormFieldChanged(HWND window, CEditorInstance* instance);
// Repaints the old and the new current field after an edit.
void UpdateFieldHighlight(HWND window, CEditorInstance* instance, uint16_t old_field);

}  // namespace qd
