// The input context at the caret: the input method's windows placed at the caret, and the
// keyboard layout following the language of the text at the caret.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"

namespace qd {

// point in client pixels; size is height << 32 | width. Only while the active keyboard
// layout is an input method: the release result of the input context, else 0.
int PlaceImeWindows(HWND window, POINT point, int64_t size);
// After the caret moved: a keyboard layout for the language (or the character set) of the
// caret's text, when another is installed and no composition is open.
void SyncKeyboardLayout(HWND window, CEditorInstance* instance);

}  // namespace qd
