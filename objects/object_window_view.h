// The child windows that sit in the document (object windows and text frames) following the
// view: a new zoom, and a new scroll offset.
//
// Least form until object windows and text frames are placed: there are none to move.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The owner's object windows take the zoom percent.
void ZoomObjectWindows(HWND owner, CEditorInstance* instance, HDC dc, int zoom);
// Object and text-frame windows move to the current scroll offset.
void PlaceViewChildWindows(HWND owner, CEditorInstance* instance, HDC dc);

}  // namespace qd
