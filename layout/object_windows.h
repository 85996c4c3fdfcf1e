// The child windows of positioned objects: placing them at their document position, hiding
// them just outside the client area, and keeping those in front of the text out of the
// text painter's clip region.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Placement flags of PositionObjectWindow.
constexpr uint32_t kPlaceYFromPageTop = 0x1000;   // y: page number << 16 | offset from its top
constexpr uint32_t kPlaceHideKeepState = 0x2000;  // with kPlaceHide: state bit 0x8 too
constexpr uint32_t kPlaceStayHidden = 0x4000;     // a hidden window is not shown
constexpr uint32_t kPlaceHide = 0x20000;

constexpr uint32_t kBehaviourObjectPlacementPending = 0x20000000;
constexpr int kTextFrameControlId = 32775;

// The y of a page-relative position: page numbers beyond the document's count mean page 1.
int32_t ResolvePageRelativeY(const CEditorInstance* instance, int32_t y);
// Places (or hides) the object's window and writes its record back; always 0.
int PositionObjectWindow(CEditorInstance* instance, HDC dc, uint16_t id, uint16_t mode, int32_t x, int32_t y,
                         uint32_t flags);
// Moves the window to the client pixels of the document twips (x, y) at the current scroll.
void MoveObjectWindow(const CEditorInstance* instance, HDC dc, HWND window, int32_t x, int32_t y);
// Excludes the windows of the objects in front of the text that overlap the rectangle's band
// (client pixels) from the DC's clip region; whether any area was excluded.
bool ExcludeFrontObjectsFromClip(HWND window, HDC dc, const CEditorInstance* instance, const RECT& rect);

}  // namespace qd
