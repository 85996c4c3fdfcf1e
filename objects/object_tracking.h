// The editor's side of an object window's tracking: the tracking bit between the window's
// QDON_TRACKSTART and QDON_TRACKEND, and the auto-scroll step (editing timer 5) that lets a
// drag or a size reach beyond the visible part of a scrolling view.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Sets the bit; starts timer 5 when no editing timer runs and the view scrolls either way.
void BeginObjectTracking(HWND window, CEditorInstance* instance);
// Clears the bit and stops the running editing timer (when this window runs it).
void EndObjectTracking(HWND window, CEditorInstance* instance);

}  // namespace qd
