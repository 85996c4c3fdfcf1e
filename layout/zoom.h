// The zoom percent of an editor window and its fit-to-page modes.
//
// Layout works in twips at zoom 100; only the screen mapping, the snap step of scrolling and,
// in the window modes 0x0400 and 0x0800, the window's own size follow the zoom.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr int kMinimumZoom = 10;
constexpr int kMaximumZoom = 32767;

// Fit modes of ZoomToFit.
constexpr int kFitWholePage = 1;
constexpr int kFitPageWidth = 2;
constexpr int kFitTextWidth = 3;

// 1 when the zoom changed, 0 when not; the zoom is raised to 10 and limited to 32767 (400 in
// the window modes). Queues QDN_ZOOMCHANGED on a change.
int SetZoom(HWND window, HDC dc, int zoom, CEditorInstance* instance);
// Page view only: fits the page (1), the page width (2) or the text width (3) into the
// client area and scrolls to it. The result of the last SetZoom; 0 when the page geometry
// fails, the mode is unknown or the view is not page view.
int ZoomToFit(HWND window, HDC dc, int mode, CEditorInstance* instance);

}  // namespace qd
