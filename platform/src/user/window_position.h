// Moving, sizing, z-order and visibility (the road of SetWindowPos).
#pragma once

#include "user/window.h"

namespace qdwin::user {

// SetWindowPos on a live window: WM_WINDOWPOSCHANGING (editable WINDOWPOS), WM_NCCALCSIZE
// when the size changes or SWP_FRAMECHANGED, the new rectangles, z-order and visibility,
// then WM_WINDOWPOSCHANGED, whose DefWindowProcW sends WM_MOVE and WM_SIZE.
BOOL SetPosition(Window* window, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
// Re-runs WM_NCCALCSIZE for the current rectangle (a frame or scroll bar changed).
void RecomputeFrame(Window* window);
// DefWindowProcW's WM_WINDOWPOSCHANGED: WM_MOVE, then WM_SIZE, as the flags allow.
void SendMoveAndSize(Window* window, UINT flags);
// WM_SIZE then WM_MOVE, as CreateWindowExW sends them.
void SendSizeAndMoveAfterCreate(Window* window);
// The answer DefWindowProcW's WM_GETMINMAXINFO starts from.
MINMAXINFO DefaultMinMaxInfo(const Window& window);
// WM_GETMINMAXINFO applies to sizing frames and to overlapped top-level windows.
bool WantsMinMaxInfo(DWORD style);
// Clamps a size to what WM_GETMINMAXINFO answers.
void ClampToMinMax(Window* window, int* cx, int* cy);

}  // namespace qdwin::user
