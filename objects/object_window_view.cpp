// Object windows and text frames following the view (least form, see object_window_view.h).
#include "objects/object_window_view.h"

namespace qd {

void ZoomObjectWindows(HWND /*owner*/, CEditorInstance* /*instance*/, HDC /*dc*/, int /*zoom*/) {}

void PlaceViewChildWindows(HWND /*owner*/, CEditorInstance* /*instance*/, HDC /*dc*/) {}

}  // namespace qd
