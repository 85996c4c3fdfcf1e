// Object windows at their document positions.
//
// Document twips become client pixels through the window's twips mapping on x (the
// horizontal scroll position as origin) and TwipsToPixels on y less the vertical scroll
// position; a y beyond 32 bits becomes 0x7FFFFFFF, far below the client area.
#include "layout/object_windows.h"

#include <limits>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/pages.h"
#include "layout/positioned_objects.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "objects/object_window_index.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {

namespace {

SIZE WindowSize(HWND window) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return SIZE{0, 0};
  return SIZE{r.right - r.left, r.bottom - r.top};
}

int32_t ClientXOfTwips(const CEditorInstance* instance, HDC dc, int32_t x) {
  if (!dc) return x;
  MappingState saved{};
  SaveMapping(dc, &saved);
  (void)SetTwipsMapping(dc, instance->scroll_x, instance->zoom, 1, instance);
  POINT p{x, 0};
  LPtoDP(dc, &p, 1);
  RestoreMapping(dc, saved);
  return p.x;
}

int32_t ClientYOfTwips(const CEditorInstance* instance, HDC dc, int32_t y) {
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  const int64_t py = static_cast<int64_t>(TwipsToPixels(y, dpi, instance->zoom)) -
                     TwipsToPixels(instance->scroll_y, dpi, instance->zoom);
  if (py > std::numeric_limits<int32_t>::max() || py < std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(py);
}

int32_t SaturatedSum(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

// The client rectangle of a window placed at (x, y) twips: the object's scaled size converted
// as the placement after a scroll converts it, or the window's own size for a window of no
// object.
RECT ClientRectOfPlace(const CEditorInstance* instance, HDC dc, HWND window, int32_t x, int32_t y) {
  const int32_t px = ClientXOfTwips(instance, dc, x);
  const int32_t py = ClientYOfTwips(instance, dc, y);
  ObjectList* list = Objects();
  const ObjectListEntry* e = list != nullptr ? list->FindWindow(window) : nullptr;
  if (e == nullptr) {
    const SIZE size = WindowSize(window);
    return RECT{px, py, SaturatedSum(px, size.cx), SaturatedSum(py, size.cy)};
  }
  return RECT{px, py, ClientXOfTwips(instance, dc, SaturatedSum(x, ScaledWidth(*e))),
              ClientYOfTwips(instance, dc, SaturatedSum(y, ScaledHeight(*e)))};
}

void HideObjectWindow(CEditorInstance* instance, PositionedObject* object, HWND window, uint32_t flags) {
  if (object) {
    object->state |= kObjectPending;
    if (flags & kPlaceHideKeepState) object->state |= kObjectHiddenKept;
    NoteObjectGeometryChanged(object->id);
  }
  if (window) {
    // Just outside the upper left corner of the client area, at its own size.
    const SIZE size = WindowSize(window);
    SetWindowPos(window, nullptr, -size.cx, -size.cy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
  }
  instance->behaviour_options |= kBehaviourObjectPlacementPending;
  // A text frame (control id kTextFrameControlId) would also get frame option 0x80000000;
  // text frames come with the object subsystem, which owns that call.
}

void ShowPlacedWindow(const CEditorInstance* instance, HWND window, uint32_t flags) {
  if (!window || IsWindowVisible(window)) return;
  if ((flags & kPlaceStayHidden) || (instance->behaviour_options & kBehaviourHostedDisplay)) return;
  ShowWindow(window, (instance->style_options & kStyleNoDisplay) ? SW_SHOWNA : SW_SHOW);
}

}  // namespace

int32_t ResolvePageRelativeY(const CEditorInstance* instance, int32_t y) {
  int32_t page = static_cast<int32_t>((static_cast<uint32_t>(y) >> 16) & 0xFFFF);
  const int32_t offset = y & 0xFFFF;
  if (page > GetPageCount(instance)) page = 1;
  if ((instance->view_mode & kViewPage) == 0) return offset;
  return GetPageTop(instance, page) + offset;
}

int PositionObjectWindow(CEditorInstance* instance, HDC dc, uint16_t id, uint16_t mode, int32_t x, int32_t y,
                         uint32_t flags) {
  PositionedObject* object = FindPositionedObject(id);
  const HWND window = object ? object->window : nullptr;
  if (flags & kPlaceYFromPageTop) y = ResolvePageRelativeY(instance, y);
  if (flags & kPlaceHide) {
    HideObjectWindow(instance, object, window, flags);
  } else {
    if (window) MoveObjectWindow(instance, dc, window, x, y);
    ShowPlacedWindow(instance, window, flags);
    ++instance->positioned_object_count;
  }
  if (object) {
    SetEntryPlace(object, x, y);
    object->mode = static_cast<int16_t>(mode);
    NoteObjectPlacementChanged();
    object->flags &= ~kObjectParagraphAnchored;
    object->x_offset = object->y_offset = 0;
  }
  return 0;
}

void MoveObjectWindow(const CEditorInstance* instance, HDC dc, HWND window, int32_t x, int32_t y) {
  RECT r = ClientRectOfPlace(instance, dc, window, x, y);
  // Far out of view the window goes where the placement after a scroll puts it, moved into
  // the screen range, not to a place no later edit would correct.
  ClampRectToRange(&r, kObjectScreenLimit, kObjectScreenLimit);
  UINT how = SWP_NOSIZE | SWP_NOZORDER;
  if (!IsWindowVisible(window)) how |= SWP_NOREDRAW;
  SetWindowPos(window, nullptr, r.left, r.top, 0, 0, how);
}

bool ExcludeFrontObjectsFromClip(HWND window, HDC dc, const CEditorInstance* /*instance*/, const RECT& rect) {
  const HWND owner = ObjectOwnerOf(window);
  MappingState saved{};
  SaveMapping(dc, &saved);
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  bool excluded = false;
  for (const PositionedObject& object : PositionedOnly()) {
    if (object.owner != owner || object.mode == kObjectAsCharacter || object.z_order <= 0 || !IsLiveObject(object) ||
        !object.window) {
      continue;
    }
    RECT r{};
    if (!GetWindowRect(object.window, &r)) continue;
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    if (r.top >= rect.bottom || r.bottom <= rect.top) continue;
    RECT part{};
    if (!IntersectRect(&part, &r, &rect)) continue;
    ExcludeClipRect(dc, part.left, part.top, part.right, part.bottom);
    excluded = true;
  }
  RestoreMapping(dc, saved);
  return excluded;
}

}  // namespace qd
