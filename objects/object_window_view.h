// Object windows on the screen: their rectangles in view coordinates, following the scroll
// position and the zoom, and moving to another parent window.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct ObjectRecord;

// GetObjectRect flags.
constexpr uint32_t kObjectRectPixelsY = 0x1;     // top and bottom in device pixels
constexpr uint32_t kObjectRectLessScroll = 0x4;  // the vertical scroll position subtracted
constexpr uint32_t kObjectRectDistances = 0x8;   // the distances to the text added outward
constexpr uint32_t kObjectRectDevice = 0x10;     // as 1, left and right through the DC's mapping

// The object's rectangle, document twips unless the flags ask otherwise.
RECT GetObjectRect(const ObjectRecord& record, const CEditorInstance* instance, HDC dc, uint32_t flags);
// The owner's object windows take the zoom percent (charts and barcodes sized, drawings
// through the host, the rest through QDM_SETZOOM).
void ZoomObjectWindows(HWND owner, CEditorInstance* instance, HDC dc, int zoom);
// Every live object window of the owner moves to its place at the current scroll position
// and zoom, clamped into -32000..32000.
void PlaceViewChildWindows(HWND owner, CEditorInstance* instance, HDC dc);
// Moves the window to another parent, keeping its place on the screen.
void ReparentObjectWindow(HWND window, HWND parent);

}  // namespace qd
