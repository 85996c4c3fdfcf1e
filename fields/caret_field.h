// The text field at the caret as layout sees it, the form-field pop-ups that open when the
// caret enters a field, and the range fields the caret enters and leaves.
//
// Pop-ups and range fields are not built yet: no pop-up opens and no range field is entered
// or left.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The id of the text field of the run at the caret, 0 when none; types 15 drop-down, 16
// text, 17 date form field.
uint16_t GetCaretFieldId(const CEditorInstance* instance, uint8_t* flags, uint8_t* extra, uint8_t* type);
// True unless the control is read-only or protected without the form-filling permission.
bool CanEditFormFields(const CEditorInstance* instance);
void OpenDropDownPopup(HWND window, CEditorInstance* instance, HDC dc, uint16_t field_id);
void OpenDatePopup(HWND window, CEditorInstance* instance, HDC dc, uint16_t field_id);
// After the caret moved: the entered and left notices of the range fields.
void NotifyCaretRangeFields(HWND window, CEditorInstance* instance, int32_t previous_position, int flags);
// Focus changes: QDN_REGIONENTERED (gained) or QDN_REGIONLEFT (lost) for every editable region at
// the caret, then QDN_CANPASTECHANGED when there was any.
void NotifyEditableRegionsAtCaret(HWND window, CEditorInstance* instance, bool gained);
// Repaints the marked range at the caret when it is shown only while the caret is inside.
void RepaintRangeFieldAtCaret(HWND window, CEditorInstance* instance);

}  // namespace qd
