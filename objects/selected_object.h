// The object window whose selection frame shows, as scrolling and zooming reach it.
//
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Sent to the selected object window before and after the view moves: it hides and then
// restores its selection frame.
constexpr UINT kMessageToggleTrackFrame = 2134;

// The selected object window; null when none.
HWND GetSelectedObjectWindow(const CEditorInstance* instance);

// Makes the object the selected one: the caret at its anchor, the previous selection
// removed, then QDN_OBJECTSELECTED, QDN_CANCOPYCHANGED and QDN_CANPASTECHANGED.
void SelectObject(HWND editor, CEditorInstance* instance, uint16_t id);
// Removes the selection of the selected object (QDN_OBJECTDESELECTED).
void DeselectObject(HWND editor, CEditorInstance* instance);

}  // namespace qd
