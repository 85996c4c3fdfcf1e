// Painting an editor window.
//
// Least form: the view painter is not built yet; PaintControl validates what it was asked to
// paint so that the window does not stay invalid, and draws nothing.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// dc null: a WM_PAINT (BeginPaint/EndPaint); otherwise paint into the given context.
LRESULT PaintControl(HWND window, CEditorInstance* instance, HDC dc, const RECT* rect);
// Draws the non-client frame into a context (WM_PRINT).
void PaintBorder(HWND window, CEditorInstance* instance, HDC dc);
// Deletes the drawing object shared by all editor windows; the last window calls it.
void DeleteSharedDrawingObject();

}  // namespace qd
