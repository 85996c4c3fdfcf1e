// The non-client area: frame, caption and scroll bars around the client rectangle.
//
// The frame is SM_CXFRAME plus SM_CXPADDEDBORDER for a sizing frame, SM_CXDLGFRAME for a
// dialog frame, SM_CXBORDER for a thin border, plus SM_CXEDGE for WS_EX_CLIENTEDGE and
// SM_CXBORDER for WS_EX_STATICEDGE; a full caption adds SM_CYCAPTION at the top. A shown
// vertical scroll bar takes SM_CXVSCROLL from the right of the client (from the left with
// WS_EX_LEFTSCROLLBAR), a horizontal one SM_CYHSCROLL from the bottom, each only when the
// client is at least that big.
#pragma once

#include "qdwin/user.h"

namespace qdwin::user {

struct Window;

// Widths of the frame on each side (caption included), without scroll bars or menu.
RECT FrameInsets(DWORD style, DWORD ex_style);
// The client rectangle that DefWindowProcW's WM_NCCALCSIZE makes of a window rectangle.
RECT ClientFromWindowRect(DWORD style, DWORD ex_style, const RECT& window_rect);
// DefWindowProcW's WM_NCHITTEST for a point in screen coordinates.
LRESULT NonClientHitTest(const Window& window, POINT screen);

}  // namespace qdwin::user
