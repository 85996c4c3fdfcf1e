// Message numbers a host sends that the public header does not list yet. Each one is taken
// from the header as soon as it appears there.
#pragma once

#include "qd34.h"

#ifndef QDM_SETVIEWMODE
#define QDM_SETVIEWMODE 1897 /* wParam | lParam: view-mode bits */
#endif
#ifndef QDM_CLEARUNDO
#define QDM_CLEARUNDO 2039
#endif

namespace host {

// View-mode bits: page view with both scroll bars allowed; no mode bit (lines wrap at the
// section's text width, both scrollings) with the vertical bar; lines that wrap at the
// window with vertical scrolling and its bar.
constexpr unsigned kPageViewWithScrollBars = 0x0100 | 0x0001 | 0x0002;
constexpr unsigned kTextWidthScrolling = 0x0002;
constexpr unsigned kWrapAtWindowScrolling = 0x0400 | 0x0002;

}  // namespace host
