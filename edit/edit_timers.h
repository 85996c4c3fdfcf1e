// The editing timers (one at a time for the process) and the auto-scroll start.
//
// Least form: no editing timer runs yet; starting and stopping answer 0 and no point starts
// auto-scrolling.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

LRESULT StartEditTimer(HWND window, CEditorInstance* instance, UINT_PTR id, UINT interval);
LRESULT StopEditTimer(HWND window, CEditorInstance* instance, UINT_PTR id);
int CheckAutoScrollStart(HWND window, CEditorInstance* instance, HDC dc, POINT point);

}  // namespace qd
