// The window frame: the border, the four view margins and the scroll bars around the text.
//
// Every size here is in pixels of the device context given (or of the window's own when it
// is null) at the window's zoom; the margins and the border width are stored in twips.
#pragma once

#include "core/editor_instance.h"

namespace qd {

constexpr uint32_t kStyleBorder = 0x8;
constexpr uint32_t kBehaviour2ThickBorder = 0x80000;
constexpr uint16_t kViewVerticalScrolling = 0x4000;
constexpr uint16_t kViewHorizontalScrolling = 0x8000;

struct SizePair {
  int32_t cx;
  int32_t cy;
};

// The border's width and height in pixels.
SizePair GetBorderSize(const CEditorInstance* instance, HDC dc);
// The border on every side plus each view margin.
RECT GetFrameInsets(const CEditorInstance* instance, HDC dc);
// The window size for a content size in twips: scroll bars, 1 pixel and the insets added.
SizePair ContentSizeToWindowSize(HDC dc, const CEditorInstance* instance, SizePair twips);
// WM_NCCALCSIZE: DefWindowProcW, then the first rectangle shrunk by the frame insets as long
// as it keeps a positive size; answers what DefWindowProcW answered.
LRESULT CalcFrameClientRect(HWND window, WPARAM wparam, LPARAM lparam);
// Recomputes the non-client area (SetWindowPos with SWP_FRAMECHANGED) and optionally redraws.
void RecomputeFrame(HWND window, bool redraw);
// The speech-bubble frame of pop-up editors: a strip of width `tail` on the left, a tail at
// the bottom left and a rounded rectangle for the rest; rect in the DC's logical units.
void DrawRoundedFrame(HDC dc, const RECT& rect, int tail, COLORREF fill, COLORREF line, int zoom);

}  // namespace qd
