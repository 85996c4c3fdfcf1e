// The input context at the caret: the input method's windows placed at the caret, and the
// keyboard layout following the language of the text at the caret.
//
// Least form: the platform has no input method editor, so nothing is placed (answer 0), and
// the keyboard layout is left as it is.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"

namespace qd {

// point in client pixels; size is height << 32 | width. The release result of the input
// context, 0 without an input method or context.
int PlaceImeWindows(HWND window, POINT point, int64_t size);
void SyncKeyboardLayout(HWND window, const CEditorInstance* instance);

}  // namespace qd
