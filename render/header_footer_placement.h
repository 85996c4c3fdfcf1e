// Editing a header or footer in place in page view: activating the window of the section
// and kind under a click (or named by the host) over its area on one page, deactivating it,
// the point hit test, and keeping the active window in place as the view moves.
//
// States: the main text is edited (active_header_footer null, page and section 0), or one
// header/footer window on one page (the editor's grey bit set, an undo record maybe open
// with its token kept). ActivateHeaderFooter and DeactivateHeaderFooter move between them;
// a token kept at activation is always closed at deactivation.
#pragma once

#include "core/editor_instance.h"
#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CTextBlock;

constexpr UINT kMessageActivateHeaderFooter = 1284;
constexpr UINT kMessageClearHeaderFooterUndo = 1296;
constexpr uint16_t kOptionNoDoubleClick = 0x4000;
constexpr uint16_t kOptionSingleClick = 0x8000;
constexpr ErrorCode kErrorNoSuchSection = 0xA30E;
constexpr ErrorCode kErrorActivate = 0x3304;
constexpr ErrorCode kErrorNoLineAtPoint = 0x230D;

// 2 activated, 1 only deactivated, 0 nothing; message WM_LBUTTONDOWN, WM_LBUTTONDBLCLK,
// WM_CONTEXTMENU (lParam a client point) or 1284 (lParam a kind bit, section 1-based).
int ActivateHeaderFooter(HWND window, CEditorInstance* instance, UINT message, LPARAM lparam, int section);
// 1 when one was active.
int DeactivateHeaderFooter(HWND window, CEditorInstance* instance, bool redraw);
inline void DeactivateHeaderFooter(HWND window, CEditorInstance* instance) {
  (void)DeactivateHeaderFooter(window, instance, true);
}
// What a hit test or a lookup by kind found: the window, its area in document twips, the page
// and section showing it, and the first character of that page's first line.
struct HeaderFooterHit {
  HWND window = nullptr;
  RECT area{};
  int32_t page = 0;
  int section = 0;
  CTextBlock* block = nullptr;
  uint16_t first_offset = 0;
};
// The header/footer window at a client point (pixels of `window`); null when none.
HWND HeaderFooterFromPoint(HWND window, CEditorInstance* instance, POINT point, bool must_contain,
                           HeaderFooterHit* hit, ErrorCode* error);
// Moves the active header or footer window to the current scroll offset and zoom.
void PlaceActiveHeaderFooter(HWND window, CEditorInstance* instance, HDC dc);
int RelayoutHeaderFooterAreas(HWND window, HDC dc, CEditorInstance* instance);

}  // namespace qd
