// Objects in views and the z-order walks of views and pages.
#include "objects/object_painting.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/owner_road.h"
#include "fields/range_field_queries.h"
#include "layout/document_extent.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/image_module.h"
#include "objects/object_layer_index.h"
#include "objects/object_list.h"
#include "objects/object_paint_records.h"
#include "objects/object_selection_frame.h"
#include "objects/object_picture.h"
#include "objects/object_watcher.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/draw_fills.h"

namespace qd {
namespace {

// The one host mode in which PaintObjectWindow still draws the activated object; in the other
// modes that object's area is left alone.
constexpr uint16_t kHostModeSelfPainting = 3;
constexpr uint32_t kBehaviour2HideDrawingOutlines = 0x1;
constexpr uint16_t kStateObjectsDimmed = 0x10;
constexpr COLORREF kOutlineGrey = 0xC0C0C0;
constexpr uint16_t kFrameDrawFlags = 0x12E;
constexpr uint16_t kFrameDrawHosted = 0x200;

bool Hosted(const CEditorInstance* instance) { return (instance->behaviour_options & kBehaviourHostedDisplay) != 0; }

// The editor paints what its window does not: host-drawn kinds always, any other object only
// when its window is hidden or the editor draws for its host; a visible window paints itself.
bool EditorPaints(const CEditorInstance* instance, const ObjectRecord& r) {
  // The null test has to come before IsWindowVisible: an object without a window has nothing that
  // could paint it, so the editor must.
  if ((r.watcher_data & kWatchEditorPaints) != 0 || r.window == nullptr) return true;
  return Hosted(instance) || !IsWindowVisible(r.window);
}

// The device rectangle of an object in a view: the editor's twips mapping (unless the DC is
// mapped already), the object's scroll-relative place plus origin, then extra.
RECT ViewDeviceRect(HDC dc, const CEditorInstance* instance, const ObjectRecord& r, const POINT* origin,
                    const POINT* extra) {
  // A map mode other than MM_TEXT is taken to mean that the caller has already mapped the DC in
  // twips. Only a mapping set here is undone here.
  const bool mapped = GetMapMode(dc) != MM_TEXT;
  MappingState saved{};
  if (!mapped) {
    SaveMapping(dc, &saved);
    (void)SetTwipsMapping(dc, instance->scroll_x, instance->zoom, 2, instance);
  }
  // Only y is reduced by the scroll position, because the horizontal scroll is handed to
  // SetTwipsMapping. With r.y 3000, scroll_y 1200 and no origin, y becomes 1800, and a scaled
  // height of 600 puts the lower corner at 2400.
  const int32_t x = r.x + (origin ? origin->x : 0);
  const int32_t y = r.y - instance->scroll_y + (origin ? origin->y : 0);
  POINT corners[2] = {{x, y}, {x + ScaledWidth(r), y + ScaledHeight(r)}};
  LPtoDP(dc, corners, 2);
  // The mapping goes back before extra is applied, since extra is in device units and must not be
  // scaled.
  if (!mapped) RestoreMapping(dc, saved);
  RECT device{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  if (extra) OffsetRect(&device, extra->x, extra->y);
  return device;
}

// FrameRect draws a border one logical unit wide within the rectangle, so this gives a one-pixel
// outline only while the DC is unmapped, as PaintObjectWindow leaves it. Without a brush the
// outline is simply omitted.
void FrameInside(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  if (!brush) return;
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
}

void DrawTextFrameInView(CEditorInstance* instance, HDC dc, const ObjectRecord& r, const RECT& device) {
  const int saved = SaveDC(dc);
  // Clip before moving the origin: the rectangle is in the old coordinates, and after
  // SetViewportOrgEx the same numbers would be shifted by device.left and device.top a second
  // time. RestoreDC later undoes both the clip and the origin.
  IntersectClipRect(dc, device.left, device.top, device.right, device.bottom);
  SetViewportOrgEx(dc, device.left, device.top, nullptr);
  QDDRAWREQUEST request{};
  request.target = RECT{0, 0, device.right - device.left, device.bottom - device.top};
  request.second = request.target;
  request.flags = static_cast<WORD>(kFrameDrawFlags | (Hosted(instance) ? kFrameDrawHosted : 0));
  request.zoom = instance->zoom;
  request.transparency = r.transparency;
  SendMessageW(r.window, QDM_DRAWTODC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&request));
  RestoreDC(dc, saved);
  // This comes after RestoreDC so that the exclusion outlasts the function. Whatever is drawn into
  // the DC afterwards, including this object's own strike, dimming and handles, then leaves the
  // focused frame's area untouched until the caller restores the clip.
  if (instance->host_mode >= 2 && instance->host_mode <= 4 && GetFocus() == r.window) {
    ExcludeClipRect(dc, device.left, device.top, device.right, device.bottom);
  }
}

void DrawHostObjectInView(CEditorInstance* instance, HDC dc, uint16_t id, const ObjectRecord& r, int kind,
                          const RECT& device) {
  // PaintObjectWindow returns early for the active object except in host mode 3, so this can be
  // true only in that mode.
  const bool active_hosted = Hosted(instance) && r.window != nullptr && r.window == instance->active_object_window;
  ObjectDrawRecord draw{sizeof(ObjectDrawRecord), id, 0, RECT{0, 0, device.right - device.left, device.bottom - device.top},
                        static_cast<uint16_t>(kind), active_hosted ? 1u : 0u, 0};
  const int saved = SaveDC(dc);
  // The host draws from (0, 0), matching the rectangle in the record. Saving the DC around the
  // notification keeps the host's changes to pens, clip or origin out of the painting that
  // follows.
  SetViewportOrgEx(dc, device.left, device.top, nullptr);
  (void)NotifyOwner(instance, QDN_DRAWOBJECT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&draw));
  RestoreDC(dc, saved);
  const bool selected = r.window != nullptr && r.window == instance->selected_object_window;
  // The outline marks the extent of a drawing that has no other marking. It is left out for the
  // selected object, which gets handles, and for the activated one. RestoreDC has run by now, so
  // device is valid again as the frame's position.
  if (kind == kKindDrawing && !selected && !active_hosted &&
      (instance->behaviour_options2 & kBehaviour2HideDrawingOutlines) == 0) {
    FrameInside(dc, device, kOutlineGrey);
  }
}

void DrawImageInView(CEditorInstance* instance, HDC dc, const ObjectRecord& r, const RECT& device) {
  // In host modes other than 0 and 2 an SVG image is drawn by the host from the picture's bytes;
  // other images, and SVG in modes 0 and 2, are drawn by the image window itself below.
  if (instance->host_mode != 0 && instance->host_mode != 2 &&
      SendMessageW(r.window, kImageGetType, 0, 0) == kPictureSvg) {
    uint64_t result = 0;
    (void)RenderObjectPicture(r.owner, r.window, reinterpret_cast<WPARAM>(dc), device, 0, &result);
    return;
  }
  // A copy, because the message carries a writable pointer while the caller still needs device for
  // the strike, the dimming and the handles.
  RECT rect = device;
  SendMessageW(r.window, kImageDraw, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&rect));
}

// The sort key is kept beside the index so that sorting moves these small pairs and leaves the
// object list in its own order.
struct ZEntry {
  int32_t z;
  uint16_t index;
};

// The list indexes of the owner's live positioned objects of the layer that meet the
// rectangle (document twips), by ascending z-order.
std::vector<ZEntry> CollectLayer(HWND owner, const RECT& rect, bool behind, bool skip_paragraph, int32_t scroll) {
  std::vector<ZEntry> found;
  ObjectList* list = Objects();
  if (list == nullptr) return found;
  // Through the index of places: a long document's objects are far from most painted lines.
  std::vector<uint16_t> indexes;
  CollectLayerIndexes(*list, LayerQuery{owner, rect, behind, skip_paragraph, scroll}, &indexes);
  std::span<ObjectListEntry> all = list->entries();
  found.reserve(indexes.size());
  for (const uint16_t i : indexes) found.push_back({all[i].z_order, i});
  // Stable, so that objects of equal z-order keep the order in which CollectLayerIndexes gave them
  // and do not swap places between paints.
  std::stable_sort(found.begin(), found.end(), [](const ZEntry& a, const ZEntry& b) { return a.z < b.z; });
  return found;
}

void WalkPage(HWND window, CEditorInstance* instance, const ObjectPage& page, const RECT& rect, bool behind,
              bool skip_paragraph) {
  // The page rectangle is scroll-relative, so the scroll position goes along with the query.
  // PaintLayerInView passes 0 because its rectangle is already in document twips.
  const std::vector<ZEntry> layer = CollectLayer(window, rect, behind, skip_paragraph, instance->scroll_y);
  for (const ZEntry& z : layer) {
    // The list is fetched again on each turn because painting the previous object may have called
    // the host. An index beyond the present count ends the whole walk.
    ObjectList* list = Objects();
    if (list == nullptr || z.index >= list->count()) return;
    // A copy: a host answering a paint may change the list.
    const ObjectListEntry e = list->entries()[z.index];
    // Scroll-relative, as PaintObjectToTarget expects: e.y 5000 with scroll_y 4000 and a scaled
    // height of 800 gives top 1000 and bottom 1800.
    const RECT at{e.x, e.y - instance->scroll_y, e.x + ScaledWidth(e), e.y - instance->scroll_y + ScaledHeight(e)};
    PaintObjectToTarget(page, instance, e.id, e, at, nullptr, kNoStrikeColour);
  }
}

}  // namespace

// Works in two coordinate systems: the place is computed under the twips mapping, then the mapping
// is reset and everything is drawn in device units. The layers go on in a fixed order: the object,
// the strike, the dimming, the handles. Past the early returns every path must reach
// RestoreMapping, so a new case in the switch has to break and not return.
void PaintObjectWindow(CEditorInstance* instance, HDC dc, uint16_t id, const ObjectRecord& r, const POINT* origin,
                       const POINT* extra, COLORREF strike) {
  if (r.window != nullptr && r.window == instance->active_object_window &&
      instance->host_mode != kHostModeSelfPainting) {
    return;
  }
  const RECT device = ViewDeviceRect(dc, instance, r, origin, extra);
  // An object scaled down to less than a pixel is dropped here, before the mapping is saved, so
  // nothing needs restoring.
  if (device.right <= device.left || device.bottom <= device.top) return;
  MappingState saved{};
  SaveMapping(dc, &saved);
  (void)ResetMapping(dc);
  const int kind = GetObjectKind(r);
  switch (kind) {
    case kKindTextFrame: DrawTextFrameInView(instance, dc, r, device); break;
    case kKindChart:
    case kKindBarcode:
    case kKindDrawing: DrawHostObjectInView(instance, dc, id, r, kind, device); break;
    case kKindImage:
    case kKindSignature: DrawImageInView(instance, dc, r, device); break;
    // The same draw message as for images, but without the detour through the host for SVG.
    case kKindOle: {
      RECT rect = device;
      SendMessageW(r.window, kImageDraw, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&rect));
      break;
    }
    default: {
      if (r.window == nullptr) break;
      const int state = SaveDC(dc);
      SetViewportOrgEx(dc, device.left, device.top, nullptr);
      // PRF_CHECKVISIBLE is not passed, so a hidden window is printed too; EditorPaints lets
      // hidden windows through for that purpose.
      SendMessageW(r.window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_CHILDREN);
      RestoreDC(dc, state);
      break;
    }
  }
  // One pixel high at half the height: top 100 and bottom 141 give row 120. Black (0) is a real
  // strike colour, which is why absence has its own value.
  if (strike != kNoStrikeColour) {
    const int middle = (device.top + device.bottom) / 2;
    FillSolidRect(dc, RECT{device.left, middle, device.right, middle + 1}, strike);
  }
  // Laid over the strike as well, so both fade together; the handles come later and keep their
  // full strength.
  if ((instance->state_bits & kStateObjectsDimmed) != 0) {
    (void)Draw_AlphaRect(dc, nullptr, device, 0xFFFFFF, 128, kDrawScreen);
  }
  // The selected object draws its handles over what was painted for it.
  if (r.window != nullptr && r.window == instance->selected_object_window) {
    RECT rect = device;
    SendMessageW(r.window, kObjectDrawHandles, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&rect));
  }
  RestoreMapping(dc, saved);
}

namespace {

// With copy set, the EditorPaints test is bypassed, because a visible window shows itself only at
// its own place and not where the copy appears.
void PaintLayerInView(HWND window, CEditorInstance* instance, HDC dc, const RECT& rect, bool behind, POINT origin,
                      POINT extra, bool copy) {
  if (dc == nullptr) return;
  const std::vector<ZEntry> layer = CollectLayer(window, rect, behind, false, 0);
  for (const ZEntry& z : layer) {
    ObjectList* list = Objects();
    if (list == nullptr || z.index >= list->count()) return;
    const ObjectListEntry e = list->entries()[z.index];
    if (!copy && !EditorPaints(instance, e)) continue;
    PaintObjectWindow(instance, dc, e.id, e, &origin, &extra, kNoStrikeColour);
  }
}

}  // namespace

void PaintObjectsInRect(HWND window, CEditorInstance* instance, HDC dc, const RECT& rect, bool behind, POINT origin,
                        POINT extra) {
  PaintLayerInView(window, instance, dc, rect, behind, origin, extra, false);
}

void PaintObjectCopiesInRect(HWND window, CEditorInstance* instance, HDC dc, const RECT& rect, bool behind) {
  PaintLayerInView(window, instance, dc, rect, behind, POINT{}, POINT{}, true);
}

void PaintObjectsBelowText(HWND window, CEditorInstance* instance, HDC dc, const RECT& paint) {
  if (dc == nullptr || (instance->object_count == 0 && instance->positioned_object_count == 0)) return;
  const int32_t end = GetTextEndY(instance);
  // In 64 bits, since the difference of two int32 values may not fit. Text ending very far below
  // the view returns early, which also keeps the cast below in range.
  const int64_t below = int64_t{end} - instance->scroll_y;
  if (below > INT32_MAX / 2) return;
  // Text ending at 9000 twips with scroll_y 6000 leaves 3000, which is 200 pixels at 96 dpi
  // without zoom; a paint.top of 50 then yields 200. If the view is scrolled past the end, the
  // value is negative and paint.top wins.
  const int32_t top = std::max<int32_t>(
      paint.top, TwipsToPixels(static_cast<int32_t>(std::max<int64_t>(below, INT32_MIN / 2)),
                               GetEffectiveDpi(dc, instance, LOGPIXELSY), instance->zoom));
  if (top >= paint.bottom) return;
  // Covers both the mapping and the clip. The mapping must be reset before clipping because paint
  // and top are in pixels.
  const int saved = SaveDC(dc);
  (void)ResetMapping(dc);
  // Objects reaching up into the last line were painted with it.
  IntersectClipRect(dc, paint.left, top, paint.right, paint.bottom);
  // Document twips, open to the sides and downward; the clip does the real limiting. Half the
  // int32 range leaves room for adding offsets.
  const RECT area{INT32_MIN / 2, end, INT32_MAX / 2, INT32_MAX / 2};
  PaintObjectsInRect(window, instance, dc, area, true);
  PaintObjectsInRect(window, instance, dc, area, false);
  RestoreDC(dc, saved);
}

void PaintObjectsInZOrder(HWND window, CEditorInstance* instance, const ObjectPage& page, const RECT& rect,
                          bool behind) {
  WalkPage(window, instance, page, rect, behind, false);
}

void PaintPageObjects(HWND window, CEditorInstance* instance, const ObjectPage& page, const RECT& rect, bool behind) {
  WalkPage(window, instance, page, rect, behind, true);
}

// Only changes whose kind has bit 0x2000 yield a strike; other tracked changes at the position
// count as none.
COLORREF ObjectStrikeColour(const CEditorInstance* instance, int32_t position) {
  COLORREF colour = 0;
  uint32_t kind = 0;
  uint32_t shown = 0;
  if (GetTrackedChangeAt(instance, position, &colour, &kind, &shown) == 0) return kNoStrikeColour;
  return (kind & 0x2000) != 0 ? colour : kNoStrikeColour;
}

}  // namespace qd
