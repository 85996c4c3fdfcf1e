// The part of an editor window's client area that can be seen, in document coordinates.
#pragma once

#include "core/editor_instance.h"

namespace qd {

// The visible rectangle in twips (x with the horizontal scroll position added, as
// ClientRectToTwips gives it); the region type: SIMPLEREGION, NULLREGION or GetClipBox's.
int GetVisibleRectTwips(HWND window, HDC dc, const CEditorInstance* instance, RECT* rect);

}  // namespace qd
