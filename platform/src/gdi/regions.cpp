// Region objects (HRGN) and their functions. Region coordinates are device units.
#include <algorithm>

#include "gdi/gdi_objects.h"
#include "gdi/shape_paths.h"

using namespace qdwin::gdi;
using qdwin::HandleKind;

namespace {

// Implements the HRGN calls on top of Region. The creating functions build a Region, from a
// rectangle or a cairo path, and hand it to RegisterRegion, which puts it in a heap object and
// returns its handle, or null when no handle can be had. The others look the handle up on each
// call, fail on an unknown one, and work on the object's region in place.
HRGN RegisterRegion(Region region) {
  auto* object = new RegionObject{std::move(region)};
  const uint64_t value = qdwin::AddHandle(HandleKind::Region, object);
  // Without a handle nothing else refers to the object, so it is freed here.
  if (value == 0) {
    delete object;
    return nullptr;
  }
  return qdwin::ToHandle<HRGN>(value);
}

// Lets callers give the corners in any order: (10, 20, 5, 0) becomes (5, 0, 10, 20). Region itself
// would take the reversed form as empty.
RECT Ordered(int l, int t, int r, int b) {
  return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

}  // namespace

namespace qdwin::gdi {
// A new region object holding `region`; null when the table is full.
HRGN CreateRegionObject(const Region& region) { return RegisterRegion(region); }
}  // namespace qdwin::gdi

// Equal edges still give a valid handle, to an empty region.
QDWIN_API HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return RegisterRegion(Region(Ordered(left, top, right, bottom)));
}

QDWIN_API HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

QDWIN_API HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  const RECT box = Ordered(left, top, right, bottom);
  // The path is drawn from the ordered box, so swapped corners give the same shape.
  return RegisterRegion(RegionFromPath(box, [&](cairo_t* cr) {
    RoundRectPath(cr, box.left, box.top, box.right, box.bottom, width, height);
  }, false));
}

QDWIN_API HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  const RECT box = Ordered(left, top, right, bottom);
  return RegisterRegion(RegionFromPath(box, [&](cairo_t* cr) {
    EllipsePath(cr, box.left, box.top, box.right, box.bottom);
  }, false));
}

QDWIN_API HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode) {
  if (!points || count < 2) return nullptr;
  // The box grows to the smallest and largest coordinates, since RegionFromPath is given the
  // bounds along with the path.
  RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    box.left = std::min(box.left, points[i].x);
    box.top = std::min(box.top, points[i].y);
    box.right = std::max(box.right, points[i].x);
    box.bottom = std::max(box.bottom, points[i].y);
  }
  return RegisterRegion(RegionFromPath(box, [&](cairo_t* cr) {
    cairo_move_to(cr, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) cairo_line_to(cr, points[i].x, points[i].y);
    // Joins the last point to the first, so callers need not repeat it. Any fill mode other than
    // WINDING passes false, as the ellipse and round rectangle do.
    cairo_close_path(cr);
  }, fill_mode == WINDING));
}

QDWIN_API BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
  RegionObject* region = LookupRegion(handle);
  if (!region) return FALSE;
  region->region.SetRect(Ordered(left, top, right, bottom));
  return TRUE;
}

// dest must already be a region; its old contents are replaced. The result tells an empty, simple
// or complex region apart, and ERROR leaves dest as it was.
QDWIN_API int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  RegionObject* out = LookupRegion(dest);
  const RegionObject* a = LookupRegion(src1);
  if (!out || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // Copying needs only src1, so src2 is not looked up and may be null.
  if (mode == RGN_COPY) {
    out->region = a->region;
    return out->region.Complexity();
  }
  const RegionObject* b = LookupRegion(src2);
  if (!b) return ERROR;
  // Works on a copy so that dest may be the same region as src1 or src2.
  Region result = a->region;
  switch (mode) {
    case RGN_AND: result.Intersect(b->region); break;
    case RGN_OR: result.Unite(b->region); break;
    case RGN_XOR: result.Xor(b->region); break;
    case RGN_DIFF: result.Subtract(b->region); break;
    default: break;
  }
  out->region = result;
  return out->region.Complexity();
}

QDWIN_API int OffsetRgn(HRGN handle, int dx, int dy) {
  RegionObject* region = LookupRegion(handle);
  if (!region) return ERROR;
  region->region.Offset(dx, dy);
  return region->region.Complexity();
}

QDWIN_API BOOL PtInRegion(HRGN handle, int x, int y) {
  const RegionObject* region = LookupRegion(handle);
  return region && region->region.Contains(x, y) ? TRUE : FALSE;
}

QDWIN_API BOOL RectInRegion(HRGN handle, const RECT* rect) {
  const RegionObject* region = LookupRegion(handle);
  if (!region || !rect) return FALSE;
  // Ordered comes first because Overlaps reports false for reversed edges.
  return region->region.Overlaps(Ordered(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE : FALSE;
}

// An empty region gives a box of zeros and NULLREGION, which differs from ERROR.
QDWIN_API int GetRgnBox(HRGN handle, LPRECT rect) {
  const RegionObject* region = LookupRegion(handle);
  if (!region || !rect) return ERROR;
  *rect = region->region.Box();
  return region->region.Complexity();
}

QDWIN_API BOOL EqualRgn(HRGN a, HRGN b) {
  const RegionObject* ra = LookupRegion(a);
  const RegionObject* rb = LookupRegion(b);
  // ERROR is 0, so an unknown handle reads as not equal.
  if (!ra || !rb) return static_cast<BOOL>(ERROR);
  return ra->region.Equals(rb->region) ? TRUE : FALSE;
}
