// Object windows following the view (see object_window_view.h).
#include "objects/object_window_view.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/editor_instance.h"
#include "core/owner_road.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "objects/object_watcher.h"
#include "objects/object_window_index.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {

namespace {

// Both bits lie above bit 15, so OR-ing them onto a 16-bit object id leaves the id intact in the
// low word.
constexpr WPARAM kDrawingNoticeBits = 0x90000;

// Callers add or subtract in 64 bits and clamp here, so an edge far down the document ends at the
// int32_t limit instead of wrapping to the other sign.
int32_t Saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// A stored zoom of 0 counts as 100 percent, so no size is scaled down to nothing.
int Zoom(const CEditorInstance* instance) { return instance->zoom != 0 ? instance->zoom : 100; }

void SizeForZoom(HWND window, const ObjectRecord& r, HDC dc, const CEditorInstance* instance, int zoom) {
  const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  // The divisor is 1440 twips per inch times 100 percent: 2880 twips at 96 dpi and zoom 150 give
  // 2880 * 14400 / 144000 = 288 pixels. MulDiv keeps the product in 64 bits and rounds to nearest.
  const int w = MulDiv(r.width, dpi_x * zoom, 144000);
  const int h = TwipsToPixels(r.height, dpi_y, zoom);
  SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

RECT GetObjectRect(const ObjectRecord& r, const CEditorInstance* instance, HDC dc, uint32_t flags) {
  RECT rect{r.x, r.y, Saturate(int64_t{r.x} + ScaledWidth(r)), Saturate(int64_t{r.y} + ScaledHeight(r))};
  if (flags & kObjectRectDistances) {
    rect.left -= r.distance_left;
    rect.top -= r.distance_top;
    rect.right += r.distance_right;
    rect.bottom += r.distance_bottom;
  }
  // These flags subtract the scroll position themselves, so kObjectRectLessScroll has no further
  // effect beside them. The scroll offset is converted to pixels once and taken off both edges,
  // which keeps the pixel height independent of the scroll position.
  if (flags & (kObjectRectPixelsY | kObjectRectDevice)) {
    const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
    const int zoom = Zoom(instance);
    const int32_t scroll = TwipsToPixels(instance->scroll_y, dpi, zoom);
    rect.top = Saturate(int64_t{TwipsToPixels(rect.top, dpi, zoom)} - scroll);
    rect.bottom = Saturate(int64_t{TwipsToPixels(rect.bottom, dpi, zoom)} - scroll);
    if ((flags & kObjectRectDevice) && dc != nullptr) {
      // Only x passes through the mapping; y goes in as 0 and its result is ignored, top and
      // bottom being pixels already.
      POINT p[2] = {{rect.left, 0}, {rect.right, 0}};
      LPtoDP(dc, p, 2);
      rect.left = p[0].x;
      rect.right = p[1].x;
    }
  } else if (flags & kObjectRectLessScroll) {
    rect.top = Saturate(int64_t{rect.top} - instance->scroll_y);
    rect.bottom = Saturate(int64_t{rect.bottom} - instance->scroll_y);
  }
  return rect;
}

void ZoomObjectWindows(HWND owner, CEditorInstance* instance, HDC dc, int zoom) {
  ObjectList* list = Objects();
  if (list == nullptr) return;
  // The ids first: the host hears of drawings and may change the list meanwhile.
  std::vector<uint16_t> ids;
  for (const ObjectListEntry& e : list->entries()) {
    if (e.owner == owner && IsLive(e)) ids.push_back(e.id);
  }
  for (const uint16_t id : ids) {
    ObjectRecord r{};
    // Read again by id, since an earlier notice or message may have removed the object; one that
    // is gone or has no window is skipped.
    if (GetObjectEntry(id, &r) == 0 || r.window == nullptr) continue;
    switch (GetObjectKind(r)) {
      case kKindChart:
      case kKindBarcode: SizeForZoom(r.window, r, dc, instance, zoom); break;
      case kKindDrawing:
        (void)NotifyOwner(instance, QDN_ZOOMDRAWING, id | kDrawingNoticeBits, zoom);
        if (instance->host_mode == 3 || instance->host_mode == 4) SizeForZoom(r.window, r, dc, instance, zoom);
        break;
      default: SendMessageW(r.window, QDM_SETZOOM, static_cast<WPARAM>(zoom), 0); break;
    }
  }
}

void PlaceViewChildWindows(HWND owner, CEditorInstance* instance, HDC dc) {
  ObjectList* list = Objects();
  if (instance->object_count == 0 || list == nullptr) return;
  HDC own = dc != nullptr ? nullptr : GetDC(owner);
  HDC use = dc != nullptr ? dc : own;
  MappingState saved{};
  // The mapping is changed on a DC passed in by the caller too, so it is put back once the last
  // place_of call has converted through it.
  SaveMapping(use, &saved);
  (void)SetTwipsMapping(use, instance->scroll_x, Zoom(instance), 2, instance);
  MappingState mapping{};
  SaveMapping(use, &mapping);
  const int dpi = GetEffectiveDpi(use, instance, LOGPIXELSY);
  // Holds what the stored pixel places depend on. The vertical scroll position is left out, so
  // plain vertical scrolling keeps the index and visits only part of the windows.
  const ObjectWindowIndexKey key{owner,
                                 Zoom(instance),
                                 dpi,
                                 mapping.mode,
                                 mapping.window_origin.x,
                                 mapping.window_extent.cx,
                                 mapping.viewport_origin.x,
                                 mapping.viewport_extent.cx};
  const int32_t scroll = TwipsToPixels(instance->scroll_y, dpi, Zoom(instance));
  ObjectWindowIndex& index = ProcessObjectWindowIndex();
  // Top and bottom are stored without the scroll offset; TargetAtScroll gets it later, so a stored
  // place stays usable when the view scrolls vertically.
  auto place_of = [&](const ObjectRecord& e) {
    const RECT twips = GetObjectRect(e, instance, use, 0);
    POINT p[2] = {{twips.left, 0}, {twips.right, 0}};
    LPtoDP(use, p, 2);
    return ObjectWindowPlace{e.window, p[0].x, p[1].x, TwipsToPixels(twips.top, dpi, Zoom(instance)),
                             TwipsToPixels(twips.bottom, dpi, Zoom(instance))};
  };
  auto ours = [&](const ObjectListEntry& e) { return e.owner == owner && IsLive(e) && e.window != nullptr; };
  // The visits in list order, the moves after, so that nothing a move sets off can change the
  // list under the walk.
  std::vector<uint16_t> visit;
  std::vector<uint16_t> touched = list->TakeTouched();
  if (!index.ValidFor(key, list->geometry_epoch())) {
    // Every window of the owner, and the index built again from them.
    index.Reset(key, list->geometry_epoch(), scroll);
    for (const ObjectListEntry& e : list->entries()) {
      if (!ours(e)) continue;
      index.Put(e.id, place_of(e));
      visit.push_back(e.id);
    }
  } else {
    // Only the windows whose target can differ from where they stand: those changed or moved
    // since, and those in reach of the range at the old or the new position.
    for (const uint16_t id : touched) {
      // A touched id may be gone, no longer live or another owner's; it is then dropped, and the
      // Find below skips it.
      const ObjectListEntry* e = list->Find(id);
      if (e != nullptr && ours(*e)) {
        index.Put(id, place_of(*e));
      } else {
        index.Drop(id);
      }
    }
    // The old position counts too, because a window scrolled out of view must still be moved away.
    // index.scroll() therefore has to be read before set_scroll overwrites it.
    index.IdsInReach(index.scroll(), scroll, &visit);
    visit.insert(visit.end(), touched.begin(), touched.end());
    // An id can come from both sources but needs only one move.
    SortUniqueIds(&visit);
  }
  index.set_scroll(scroll);
  RestoreMapping(use, saved);
  if (own != nullptr) ReleaseDC(owner, own);
  std::vector<QDCHILDMOVE> moves;
  moves.reserve(visit.size());
  std::vector<uint16_t> ids;
  ids.reserve(visit.size());
  for (const uint16_t id : visit) {
    const ObjectWindowPlace* place = index.Find(id);
    if (place == nullptr) continue;
    const RECT target = TargetAtScroll(*place, scroll);
    moves.push_back({place->window, POINT{target.left, target.top}, QDCM_IN_PLACE});
    ids.push_back(id);
  }
  // Compared on the screen: most windows stand where they belong, and their parent is only
  // asked for when one has to move.
  for (const QDCHILDMOVE& m : moves) PrefetchSavedProcedure(m.window);
  QdMoveChildWindows(owner, moves.data(), static_cast<UINT>(moves.size()), &list->placing_window);
  for (size_t i = 0; i < moves.size(); ++i) {
    // Left where it is: visited again until it stands at its place.
    if (moves[i].result == QDCM_LEFT) index.KeepVisiting(ids[i]);
  }
}

void ReparentObjectWindow(HWND window, HWND parent) {
  RECT r{};
  // SetParent keeps the coordinates relative to the parent, so the window would jump on the
  // screen. Its screen rectangle is taken first, mapped into the new parent's client area and
  // applied afterwards.
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  SetParent(window, parent);
  UINT how = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (!IsWindowVisible(window)) how |= SWP_NOREDRAW;
  SetWindowPos(window, nullptr, r.left, r.top, 0, 0, how);
}

}  // namespace qd
