// Keeping header and footer objects at their page (see header_object_confinement.h).
#include "objects/header_object_confinement.h"

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "format/section_geometry.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {
namespace {

// Twips taken off every side of the page, so that an object shifted back reaches this far into it
// rather than just meeting its edge.
constexpr int32_t kPageInset = 150;

// The shift that brings [low, high] back to touch [area_low, area_high]; 0 when it overlaps.
int32_t Shift(int32_t low, int32_t high, int32_t area_low, int32_t area_high) {
  // An object from 100 to 400 beside an area starting at 700 moves by 300, so its high edge lands
  // on 700.
  if (high < area_low) return area_low - high;
  // The shift is negative here: a low edge at 900 and an area ending at 800 give -100.
  if (low > area_high) return area_high - low;
  return 0;
}

// The page's area in the header or footer window's twips, shrunk; false when the window is
// not the editor's active one on a page.
bool AreaOnPage(HWND header_footer, RECT* area) {
  HWND editor = GetParent(header_footer);
  // The lock on the editor lasts to the end of the function, covering the use of the block and its
  // lines.
  LockedInstance owner(editor);
  if (!owner || owner->active_header_footer != header_footer || (owner->view_mode & kViewPage) == 0 ||
      owner->active_header_footer_page == 0) {
    return false;
  }
  int32_t line = 0;
  CTextBlock* block = FindBlockOfPage(owner.get(), static_cast<uint16_t>(owner->active_header_footer_page), &line);
  if (block == nullptr || line < 1) return false;
  SectionGeometry g{};
  const uint16_t offset = block->Line(static_cast<uint32_t>(line)).first_char;
  if (GetSectionGeometry(owner.get(), block, offset, 0, kGeometryHorizontal | kGeometryVertical | kGeometryColumnFromLine,
                         line, 0, &g) != kOk) {
    return false;
  }
  // Subtracting the window's own origin, text_left and this top, turns page coordinates into the
  // window's. With page_left 0 and text_left 1440 the area starts at -1290.
  const int32_t top = g.header_window == header_footer ? g.header_top : g.footer_top;
  *area = RECT{g.page_left - g.text_left + kPageInset, g.page_top - top + kPageInset,
               g.page_right - g.text_left - kPageInset, g.page_bottom - top - kPageInset};
  return true;
}

}  // namespace

bool ConfineHeaderFooterObject(HWND header_footer, CEditorInstance* instance, HDC dc, RECT* rect, HWND window) {
  RECT area{};
  if (!AreaOnPage(header_footer, &area)) return false;
  // Each axis is handled alone, so an object off a corner moves on both, and one that overlaps on
  // an axis stays put there.
  const int32_t dx = Shift(rect->left, rect->right, area.left, area.right);
  const int32_t dy = Shift(rect->top, rect->bottom, area.top, area.bottom);
  if (dx == 0 && dy == 0) return false;
  OffsetRect(rect, dx, dy);
  // The caller's rectangle is already shifted by now, even when there is no window to move.
  if (window != nullptr && dc != nullptr) {
    const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
    const int zoom = instance->zoom != 0 ? instance->zoom : 100;
    // Horizontal edges go through the DC's mapping, while vertical ones are converted by
    // resolution and zoom with the scroll taken off in pixels.
    POINT p[2] = {{rect->left, 0}, {rect->right, 0}};
    LPtoDP(dc, p, 2);
    const int32_t scroll = TwipsToPixels(instance->scroll_y, dpi, zoom);
    const int32_t top = TwipsToPixels(rect->top, dpi, zoom) - scroll;
    const int32_t bottom = TwipsToPixels(rect->bottom, dpi, zoom) - scroll;
    SetWindowPos(window, nullptr, p[0].x, top, p[1].x - p[0].x, bottom - top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // The move above suppresses redrawing, so the parent is invalidated here.
    InvalidateInParent(window, nullptr, true);
  }
  return true;
}

}  // namespace qd
