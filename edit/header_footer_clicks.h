// The header and footer rules of the left mouse button: a press or a double click in page
// view may activate the header/footer under the pointer or deactivate the active one.
//
// This is the part of the mouse handling that exists so far; the full handler (selection,
// dragging, objects) takes the other clicks and calls this first.
#pragma once

#include "core/editor_instance.h"
#include "qdwin/types.h"

namespace qd {

// True when the message is one the header/footer rules see (WM_LBUTTONDOWN, and
// WM_LBUTTONDBLCLK unless the window is read-only); *result is then the activation's answer:
// 2 activated, 1 only deactivated, 0 nothing.
bool RouteHeaderFooterClick(HWND window, UINT message, LPARAM lparam, CEditorInstance* instance, LRESULT* result);

}  // namespace qd
