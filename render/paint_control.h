// Painting an editor window: the client area (WM_PAINT, WM_PRINTCLIENT, WM_PRINT and
// QDM_PRINTCLIENTRECT) through a paint-only layout pass, and the non-client frame.
//
// Metafile DCs are left empty. While a window's parent repaints a band for it, the window's
// own paint is skipped.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// dc null: a WM_PAINT (BeginPaint/EndPaint); otherwise paint into the given context, with a
// rectangle (client pixels) whose top-left corner lands at the context's origin. Returns 0.
LRESULT PaintControl(HWND window, CEditorInstance* instance, HDC dc, const RECT* rect);
// Draws the non-client frame into a window DC (null: the window's own).
void PaintBorder(HWND window, CEditorInstance* instance, HDC dc);
// Deletes the drawing object shared by all editor windows; the last window calls it.
void DeleteSharedDrawingObject();

}  // namespace qd
