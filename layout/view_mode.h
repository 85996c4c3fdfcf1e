// The view mode word of an editor window: which of the three ways to show the document it
// uses (wrap at the window with vertical scrolling, a fixed window that cuts the text, or
// wrap at the section width with both scrollings; page view beside them), the scroll bars
// it allows and thumb tracking.
//
// What stays true: mode 0x0800 never scrolls, modes 0x0400 and 0x0800 never scroll
// horizontally and keep the zoom at or below 400.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr int kZoomLimitOfWindowModes = 400;

// True for the modes 0x0400 and 0x0800, which wrap at the window and limit the zoom.
bool IsWindowMode(const CEditorInstance* instance);

// Takes the mode bits of f and its bar and tracking requests, then updates the extent and
// lays out again where the change needs it. 0, or QDERR_VIEWMODE_AUTOSIZE while the control
// sizes itself to its content.
[[nodiscard]] ErrorCode SetViewMode(HWND window, CEditorInstance* instance, HDC dc, uint32_t f);

// QDM_GETVIEWMODE: the mode bits, with the word's four low bits in bits 16 .. 19.
uint32_t GetViewModeAnswer(const CEditorInstance* instance);

}  // namespace qd
