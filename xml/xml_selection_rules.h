// The selection rules of XML editing: a selection extended with Shift or dragged with the
// mouse never leaves the element in which it started.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Before a key-down with Shift: false when the selection covers the caret's element
// exactly (the key then does nothing); *before gets the caret's element number.
bool BeginXmlShiftKey(const CEditorInstance* instance, uint32_t* before);
// The caret's element number before a mouse extension (0 outside XML mode).
uint32_t XmlElementBeforeExtension(const CEditorInstance* instance);
// When the caret left the element it was in, that whole element is selected and the mouse
// capture released.
void ConfineXmlSelection(HWND window, CEditorInstance* instance, uint32_t before);

}  // namespace qd
