// The mouse behaviour every object window gets from its watcher: hit test with eight sizing
// handles, moving and sizing by tracking (one tracking in the whole process), selection, and
// the command codes sent to the parent.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

// The handle size in pixels for the rectangle's size and the WatcherData word.
int ObjectHandleSize(uint32_t watch, int width, int height);
// Hit code of a point in window coordinates (0 outside, 1 inside, 2 band, 10..17 handles).
int HitTestObjectRect(uint32_t watch, int width, int height, POINT p);

// Shows or hides the selection frame; with notice QDON_SELECTED goes to the parent.
void SetObjectSelected(HWND window, bool show, bool notice);

// true when the message was consumed (the answer in *answer); the rest goes to the window's
// own procedure.
bool HandleObjectWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, WNDPROC previous,
                               LRESULT* answer);

}  // namespace qd
