// The view of an editor window onto its document: scroll positions and scroll bars in
// twips, the translation of scroll codes into positions, moving the window contents, the
// document extent the view scrolls over, and keeping the caret in view.
//
// What stays true: the vertical scroll position is never below 0; the horizontal one is
// never below 0 outside page view and never below -kPageViewMargin in it. Positions that a
// scroll code produced are multiples of the snap step in twips (one pixel vertically), so
// every scroll moves the screen by whole pixels.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// View mode word.
constexpr uint16_t kViewHorizontalBar = 0x0001;
constexpr uint16_t kViewVerticalBar = 0x0002;
constexpr uint16_t kViewThumbTracking = 0x0004;
constexpr uint16_t kViewModeBits = 0x0F00;
constexpr uint16_t kViewModePage = 0x0100;
constexpr uint16_t kViewModeColumn = 0x0200;
constexpr uint16_t kViewModeWrapAtWindow = 0x0400;
constexpr uint16_t kViewModeFixed = 0x0800;
constexpr uint16_t kViewScrollsVertical = 0x4000;
constexpr uint16_t kViewScrollsHorizontal = 0x8000;

// The desk left of and above a page in page view, and the twips a scroll keeps around a target.
constexpr int32_t kPageViewMargin = 567;
constexpr int32_t kMinimumLineStep = 300;

// Private scroll codes, beside SB_LINEUP .. SB_BOTTOM.
enum ScrollCode : int {
  kScrollCaretFromBelow = 1024,
  kScrollCaretFromAbove = 1025,
  kScrollForwardBy = 1026,
  kScrollBackBy = 1027,
  kScrollToPosition = 1028,
  kScrollSetExactly = 1031,  // horizontal: no clamping, no snapping
  kScrollRectFromBelow = 1032,
  kScrollRectFromAbove = 1033,
};

// Notify modes of ScrollHorizontally and ScrollVertically.
constexpr int kNotifyAtOnce = 0;
constexpr int kNotifyQueued = 1;

// Pixels per scroll step at resolution r and zoom z: the smallest pixel count that is a
// whole number of twips (at most 20, else 5); 1 outside zoom 101 .. 799.
[[nodiscard]] int ComputeScrollSnapStep(int resolution, int zoom);
// The snap step in twips (at least 1).
[[nodiscard]] int32_t SnapStepTwips(HDC dc, const CEditorInstance* instance);

// The new, clamped and snapped position of the bar (SB_HORZ or SB_VERT) for a page extent,
// a scroll code and its value; rect (document twips) for codes 1032 and 1033.
int32_t ComputeScrollTarget(HWND window, HDC dc, int bar, int32_t page, CEditorInstance* instance, int code,
                            int32_t value, const RECT* rect);

// The caret rectangle in document twips: the active object's when one is activated, else
// one twip wide over the caret's height.
RECT CaretRectTwips(HWND window, const CEditorInstance* instance);

// SetScrollInfo with SIF_ALL, and with SIF_POS | SIF_PAGE only.
void SetScrollBarInfo(HWND window, int bar, int32_t position, int32_t minimum, int32_t maximum, int32_t page,
                      BOOL redraw);
void SetScrollPosAndPage(HWND window, int bar, int32_t position, int32_t page, BOOL redraw);

// 1 when the position changed, 0 when not. dc is in the twips mapping.
int ScrollHorizontally(HWND window, CEditorInstance* instance, HDC dc, int code, int32_t value, const RECT* rect,
                       bool no_blit, int notify_mode);
int ScrollVertically(HWND window, CEditorInstance* instance, HDC dc, int code, int32_t value, const RECT* rect,
                     bool no_blit, int notify_mode);

// The document width and height, the bars and the positions for a client size in pixels.
// With set_directly the positions are stored without scrolling the contents.
void UpdateDocumentExtent(HWND window, HDC dc, CEditorInstance* instance, int32_t client_width,
                          int32_t client_height, bool set_directly);
// The same for the window's current client rectangle.
void UpdateDocumentExtentFromClient(HWND window, HDC dc, CEditorInstance* instance, bool set_directly);

// Child editor's caret, offset by its place in this document, scrolled into view; 768 without
// doing anything unless the view mode is page view or 0x0200.
int ScrollChildRectIntoView(HWND window, CEditorInstance* instance, HWND child, POINT offset);

// WM_MOUSEWHEEL: scrolls, or zooms with Ctrl. Answers what the message answers.
LRESULT HandleMouseWheel(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam);

}  // namespace qd
