// The editing timers (one at a time for the process) and the auto-scroll start.
//
// Least form: no editing timer runs yet; starting and stopping answer 0, none is running and
// no point starts auto-scrolling.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

LRESULT StartEditTimer(HWND window, CEditorInstance* instance, UINT_PTR id, UINT interval);
LRESULT StopEditTimer(HWND window, CEditorInstance* instance, UINT_PTR id);
bool IsEditTimerRunning(UINT_PTR id);
// The mouse point the auto-scroll follows (client pixels).
void RememberEditTimerPoint(POINT point);
int CheckAutoScrollStart(HWND window, CEditorInstance* instance, HDC dc, POINT point);

}  // namespace qd
