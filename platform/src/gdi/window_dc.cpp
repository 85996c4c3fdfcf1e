// Window DCs over the desktop surface (see window_dc.h), and GetDC, GetWindowDC, ReleaseDC.
#include "gdi/window_dc.h"

#include <memory>

#include "gdi/desktop.h"
#include "gdi/device_context.h"
#include "gdi/gdi_objects.h"
#include "qdwin/user.h"
#include "user/window_rects.h"

namespace qdwin::gdi {
namespace {

// Makes DCs that draw straight onto the shared desktop surface, limited to the region where their
// window shows. GetDC, GetWindowDC and GetDCEx choose the area and the clip options;
// CreateClippedWindowDC then works out the visible region in screen coordinates, shifts it to the
// DC's own and registers the DC. The region reflects the positions, visibility and order of the
// windows at that moment. A null window gives a display DC instead, which ReleaseDC has to delete
// by another route.
Region ScreenRect(const RECT& r) { return Region(r); }

// A client rectangle starts at (0, 0), so its right and bottom are its size, and adding the screen
// origin gives the far corner.
RECT ClientOnScreen(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  return RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

bool Shown(HWND hwnd) { return IsWindowVisible(hwnd) && !IsIconic(hwnd); }

RECT Offset(RECT r, POINT by) {
  r.left += by.x;
  r.right += by.x;
  r.top += by.y;
  r.bottom += by.y;
  return r;
}

// Where the client area of the window's parent starts on the screen.
POINT ParentClientOrigin(HWND hwnd) {
  POINT origin{0, 0};
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  // A top-level window keeps the origin (0, 0), since its coordinates are already screen
  // coordinates.
  if (parent && parent != GetDesktopWindow()) ClientToScreen(parent, &origin);
  return origin;
}

// Removes the windows above `hwnd` among its siblings that meet `area` from `region`
// (screen coordinates).
void SubtractSiblingsAbove(HWND hwnd, const RECT& area, Region& region) {
  const POINT origin = ParentClientOrigin(hwnd);
  // Sibling rectangles are in the parent's client coordinates, so the area goes in that way and
  // the results come back shifted. With the parent's client origin at x = 100, an area at 130 is
  // asked for as 30, and a sibling at 40 is removed at 140.
  const RECT in_parent = Offset(area, POINT{-origin.x, -origin.y});
  for (const RECT& r : qdwin::user::ShownSiblingRectsAbove(hwnd, in_parent)) region.Subtract(ScreenRect(Offset(r, origin)));
}

// The part of `area` (screen) the user sees of this window.
Region VisibleRegion(HWND hwnd, const RECT& area, bool clip_children) {
  Region region(area);
  region.Intersect(Region(RECT{0, 0, kDesktopWidth, kDesktopHeight}));
  HWND desktop = GetDesktopWindow();
  // Each step up clips to the parent's client area and removes what lies above at that level,
  // because a window covering an ancestor covers this one too. One hidden or minimised ancestor
  // makes the whole region empty.
  for (HWND w = hwnd; w && w != desktop; w = GetAncestor(w, GA_PARENT)) {
    if (!Shown(w)) return Region();
    HWND parent = GetAncestor(w, GA_PARENT);
    const bool top_level = !parent || parent == desktop;
    // The cheap clip first: a window outside its parent's client area (an object scrolled
    // far away, say) never walks its many siblings.
    if (!top_level) region.Intersect(ScreenRect(ClientOnScreen(parent)));
    if (region.Empty()) return region;
    // Top-level windows always lose what the ones above them cover; a child does so only with
    // WS_CLIPSIBLINGS, and otherwise may draw over its siblings.
    if (top_level || (GetWindowLongW(w, GWL_STYLE) & WS_CLIPSIBLINGS)) SubtractSiblingsAbove(w, area, region);
  }
  if (clip_children) {
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    const RECT in_client = Offset(area, POINT{-origin.x, -origin.y});
    for (const RECT& r : qdwin::user::ShownChildRects(hwnd, in_client)) region.Subtract(ScreenRect(Offset(r, origin)));
  }
  return region;
}

}  // namespace

HDC CreateWindowDC(HWND hwnd, bool whole_window, const RECT* paint_rect) {
  if (!IsWindow(hwnd)) return nullptr;
  WindowDcClip clip;
  clip.whole_window = whole_window;
  // A whole-window DC ignores WS_CLIPCHILDREN, so its drawing can cover the children.
  clip.clip_children = !whole_window && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CLIPCHILDREN);
  return CreateClippedWindowDC(hwnd, clip, paint_rect);
}

HDC CreateClippedWindowDC(HWND hwnd, const WindowDcClip& clip, const RECT* paint_rect) {
  if (!IsWindow(hwnd)) return nullptr;
  const bool whole_window = clip.whole_window;
  RECT area{};
  if (whole_window) {
    GetWindowRect(hwnd, &area);
  } else {
    area = ClientOnScreen(hwnd);
  }
  auto dc = std::make_unique<DeviceContext>();
  dc->kind = DcKind::Window;
  dc->window = hwnd;
  SelectDefaults(*dc);
  AttachSurface(*dc, DesktopSurface(), area.right - area.left, area.bottom - area.top);
  // Makes (0, 0) of the DC the corner of the area, while the surface stays the whole desktop.
  dc->surface_origin = POINT{area.left, area.top};
  Region visible;
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  // VisibleRegion starts at the parent here, so the window's own visibility is tested separately,
  // and the result is cut back to the window's area afterwards.
  if (clip.parent_clip && parent != nullptr && parent != GetDesktopWindow()) {
    // What the user sees of the parent's client area, the window's own children and
    // siblings drawn over.
    visible = Shown(hwnd) ? VisibleRegion(parent, ClientOnScreen(parent), false) : Region();
    visible.Intersect(Region(area));
  } else {
    visible = VisibleRegion(hwnd, area, clip.clip_children);
  }
  // Both regions are applied while visible is still in screen coordinates, so they must be in
  // screen coordinates as well.
  if (clip.intersect != nullptr) visible.Intersect(*clip.intersect);
  if (clip.exclude != nullptr) visible.Subtract(*clip.exclude);
  if (paint_rect) {
    // The paint rectangle counts from the area's corner: left 10 in an area at 100 becomes 110 on
    // the screen.
    RECT paint = *paint_rect;
    paint.left += area.left;
    paint.right += area.left;
    paint.top += area.top;
    paint.bottom += area.top;
    visible.Intersect(Region(paint));
  }
  // This shift has to come last, after every combination with a screen region.
  visible.Offset(-area.left, -area.top);
  dc->visible = std::make_shared<Region>(std::move(visible));
  dc->from_get_dc = true;
  return RegisterDC(std::move(dc));
}

bool ReleaseWindowDC(HDC hdc) {
  DeviceContext* dc = LookupDC(hdc);
  // Accepts only window DCs marked by CreateClippedWindowDC; other kinds are left alone and
  // reported as false.
  if (!dc || dc->kind != DcKind::Window || !dc->from_get_dc) return false;
  return DestroyDC(hdc);
}

}  // namespace qdwin::gdi

using namespace qdwin::gdi;

QDWIN_API HDC GetDC(HWND hwnd) {
  if (!hwnd) return CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  return CreateWindowDC(hwnd, false, nullptr);
}

QDWIN_API HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  return CreateWindowDC(hwnd, true, nullptr);
}

QDWIN_API HDC GetDCEx(HWND hwnd, HRGN clip_region, DWORD flags) {
  if (!hwnd) return CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  WindowDcClip clip;
  clip.whole_window = (flags & DCX_WINDOW) != 0;
  // Here the flags alone decide about the children; the window's WS_CLIPCHILDREN style, which
  // GetDC follows, is not consulted.
  clip.clip_children = (flags & DCX_CLIPCHILDREN) != 0;
  clip.parent_clip = (flags & DCX_PARENTCLIP) != 0;
  const RegionObject* region = clip_region != nullptr ? LookupRegion(clip_region) : nullptr;
  // The clip only borrows the region, so the region object has to stay alive until
  // CreateClippedWindowDC returns.
  if (region != nullptr && (flags & DCX_INTERSECTRGN)) clip.intersect = &region->region;
  if (region != nullptr && (flags & DCX_EXCLUDERGN)) clip.exclude = &region->region;
  // Asked to draw only inside a region that is not there: nothing is drawn.
  Region nothing;
  if (region == nullptr && (flags & DCX_INTERSECTRGN)) clip.intersect = &nothing;
  return CreateClippedWindowDC(hwnd, clip, nullptr);
}

QDWIN_API int ReleaseDC(HWND /*hwnd*/, HDC hdc) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return 0;
  // GetDC(nullptr) hands out display DCs, which ReleaseWindowDC would refuse, so they are deleted
  // here.
  if (dc->kind == DcKind::Display) return DeleteDC(hdc) ? 1 : 0;
  return ReleaseWindowDC(hdc) ? 1 : 0;
}

QDWIN_API HWND WindowFromDC(HDC hdc) {
  const DeviceContext* dc = LookupDC(hdc);
  return dc ? dc->window : nullptr;
}
