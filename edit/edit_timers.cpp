#include "edit/edit_timers.h"

namespace qd {

LRESULT StartEditTimer(HWND /*window*/, CEditorInstance* /*instance*/, UINT_PTR /*id*/, UINT /*interval*/) { return 0; }

LRESULT StopEditTimer(HWND /*window*/, CEditorInstance* /*instance*/, UINT_PTR /*id*/) { return 0; }

bool IsEditTimerRunning(UINT_PTR /*id*/) { return false; }

void RememberEditTimerPoint(POINT /*point*/) {}

int CheckAutoScrollStart(HWND /*window*/, CEditorInstance* /*instance*/, HDC /*dc*/, POINT /*point*/) { return 0; }

}  // namespace qd
