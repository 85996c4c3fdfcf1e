// Check-box form fields: one character that toggles between the checked character (low word
// of the type value) and the unchecked one (high word).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr int kCheckBoxNeither = 0;
constexpr int kCheckBoxChecked = 1;
constexpr int kCheckBoxUnchecked = 2;

// kCheckBoxChecked or kCheckBoxUnchecked by the field's first character, else kCheckBoxNeither
// (also for a field that is not a check box).
int GetCheckBoxState(const CEditorInstance* instance, uint16_t field_id);
// Replaces the character in place: checked becomes unchecked, anything else checked. False
// when the field is not a check box.
bool ToggleCheckBox(HWND window, CEditorInstance* instance, uint16_t field_id);

// The checked (or unchecked) symbols the check box's font can show, in their set's order,
// zero-terminated in a fixed block the caller frees; null for a field that is not a check box.
HGLOBAL GetCheckBoxSymbols(const CEditorInstance* instance, uint16_t field_id, bool checked);

}  // namespace qd
