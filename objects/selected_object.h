// The object window whose selection frame shows, as scrolling and zooming reach it.
//
// Least form until object selection lands: no object window is ever selected.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Sent to the selected object window before and after the view moves: it hides and then
// restores its selection frame.
constexpr UINT kMessageToggleTrackFrame = 2134;

// The selected object window; null when none.
HWND GetSelectedObjectWindow(const CEditorInstance* instance);

}  // namespace qd
