// What each window has left to paint, and the WM_PAINT that it makes.
//
// Hidden windows collect nothing (invalidating one does nothing, hiding one validates it).
// A process count of windows with something to paint lets the message loop skip the search
// when nothing is dirty. WM_PAINT goes to parents before their children.
#pragma once

#include "user/message_queue.h"
#include "user/window.h"

namespace qdwin::user {

enum class InvalidateChildren { No, Yes, ByStyle };  // ByStyle: unless WS_CLIPCHILDREN

// Adds a client rectangle (null: all of the client) to the update area.
void Invalidate(Window* window, const RECT* rect, bool erase, InvalidateChildren children);
// Removes a client rectangle (null: everything) from the update area.
void Validate(Window* window, const RECT* rect, bool children);
// Forgets everything to paint, of the window and (when asked) of its descendants.
void ClearUpdate(Window* window, bool descendants);
// Call after changing `update` directly, to keep the count right.
void NoteFrameDirty(Window* window);
// The next WM_PAINT of the calling thread's windows that the filter accepts.
bool TakePaintMessage(const MessageFilter& filter, MSG* out);
// UpdateWindow: sends WM_PAINT now when there is something to paint.
void PaintNow(Window* window, bool children);
// At destruction: takes the window out of the count.
void ForgetPaint(Window* window);

}  // namespace qdwin::user
