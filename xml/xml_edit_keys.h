// The keys that XML editing takes: Tab and Shift+Tab go from element to element, Enter
// splits the element at the caret, Backspace and Delete at the border of two elements of
// the same name join them. Protected elements (XML flag 0x10) are neither split nor joined.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Key codes: 8 Backspace, 9 Tab, 10 Enter, 12 Delete with nothing selected; modifiers 4
// Shift, 8 Ctrl. 0 when the key is left to the ordinary handling; else 0x10000 | the error
// of the element operation (the message ends with it).
uint32_t HandleXmlEditKey(HWND window, CEditorInstance* instance, int code, uint16_t modifiers = 0);

}  // namespace qd
