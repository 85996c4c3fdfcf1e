// Creating and destroying editor windows: the exported CreateWrenfoldW, the wrapper for
// nested windows and the destroy call of the object code.
#pragma once

#include "core/editor_instance.h"
#include "core/errors.h"

namespace qd {

// Nested editor windows (headers and footers, text frames, footnotes): CreateWrenfoldW
// without the optional pointer; on failure the public error turned back into its 16-bit
// code, else 0.
ErrorCode CreateChildControl(HWND parent, const CEditorInstance* owner, UINT id, const RECT& rect, HWND* window);
void DestroyControlWindow(HWND window);
// Turns a public error code back into its 16-bit form.
ErrorCode InternalErrorCode(uint32_t public_code);

}  // namespace qd
