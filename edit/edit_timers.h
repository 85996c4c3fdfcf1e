// The editing timers of the mouse side of editing: window timers 1 to 5 of an editor window
// (double-click window, drag delay, auto-scroll while selecting, hosted drag loop, the
// object subsystem's auto-scroll step), and the auto-scroll they drive.
//
// At most one of them runs in the whole process: its id, the window that runs it and the
// remembered mouse point are process-wide. Starting one while one runs does nothing;
// stopping it clears id, window and point. Only the window that runs the timer stops it,
// and its destruction releases it, so a window that goes away with a timer running never
// blocks the timers of the others.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr UINT_PTR kTimerDoubleClick = 1;
constexpr UINT_PTR kTimerDragDelay = 2;
constexpr UINT_PTR kTimerAutoScroll = 3;
constexpr UINT_PTR kTimerHostedDrag = 4;
constexpr UINT_PTR kTimerObjectScroll = 5;
constexpr UINT kDoubleClickWindowMs = 250;
constexpr UINT kAutoScrollIntervalMs = 30;
// The inner area of the client rectangle: this many pixels in from each side.
constexpr int kAutoScrollMargin = 11;

// SetTimer's answer, or the interval when an editing timer runs already (nothing started).
LRESULT StartEditTimer(HWND window, CEditorInstance* instance, UINT_PTR id, UINT interval);
// KillTimer's answer; the process-wide state is cleared only for the timer this window runs.
LRESULT StopEditTimer(HWND window, CEditorInstance* instance, UINT_PTR id);
// The running editing timer (0 none) and the window that runs it.
UINT_PTR RunningEditTimer();
HWND EditTimerWindow();
bool IsEditTimerRunning(UINT_PTR id);
// The mouse point the auto-scroll follows (client pixels; -1, -1 for none).
void RememberEditTimerPoint(POINT point);
POINT RememberedEditTimerPoint();
// Releases the editing timer a window runs; its destruction calls it.
void ReleaseEditTimerOf(HWND window);

// Starts timer 3 when the client point lies outside the inner area and the document does
// not fit the client area; 1 when it started the timer.
int CheckAutoScrollStart(HWND window, CEditorInstance* instance, HDC dc, POINT point);
// One scroll step towards a client point outside the inner area by its distance from it;
// 1 when the point lies outside (a step was tried), 0 inside.
int AutoScrollStep(HWND window, CEditorInstance* instance, POINT point, int flag);

}  // namespace qd
