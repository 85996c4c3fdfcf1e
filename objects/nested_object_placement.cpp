// Following a moved header or footer window (see nested_object_placement.h).
#include "objects/nested_object_placement.h"

#include <vector>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "layout/twips_mapping.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "objects/object_window_view.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {
namespace {

// The nested window and its place in the window's client coordinates; false when none has
// left the window.
bool NestedPlace(HWND window, HDC dc, HWND* nested, POINT* place) {
  LockedInstance instance(window);
  if (!instance) return false;
  HWND target = instance->active_object_window != nullptr ? instance->active_object_window : instance->focused_text_frame;
  // A target that is still a direct child of the window has not been moved out, so there is
  // nothing to place.
  if (target == nullptr || !IsWindow(target) || GetParent(target) == window) return false;
  ObjectRecord r{};
  const uint16_t id = GetObjectIdFromWindow(target);
  if (id == 0 || GetObjectEntry(id, &r) == 0) return false;
  // A device context is fetched only when the caller gave none, and only that one is released.
  HDC own = dc != nullptr ? nullptr : GetDC(window);
  HDC use = dc != nullptr ? dc : own;
  MappingState saved{};
  // The context may be the caller's, so its mapping is put back after the measuring.
  SaveMapping(use, &saved);
  (void)SetTwipsMapping(use, instance->scroll_x, instance->zoom != 0 ? instance->zoom : 100, 2, instance.get());
  const RECT rect = GetObjectRect(r, instance.get(), use, kObjectRectDevice);
  RestoreMapping(use, saved);
  if (own != nullptr) ReleaseDC(window, own);
  *nested = target;
  *place = POINT{rect.left, rect.top};
  return true;
}

}  // namespace

void ScrollTextFrameIntoView(HWND window, HDC dc) {
  HWND nested = nullptr;
  POINT place{};
  if (!NestedPlace(window, dc, &nested, &place)) return;
  // SetWindowPos expects coordinates of the nested window's own parent. If the window's client
  // area starts 40 pixels below the parent's, (10, 5) becomes (10, 45).
  MapWindowPoints(window, GetParent(nested), &place, 1);
  UINT how = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  // A hidden window is moved without any repainting.
  if (!IsWindowVisible(nested)) how |= SWP_NOREDRAW;
  SetWindowPos(nested, nullptr, place.x, place.y, 0, 0, how);
}

void ShiftOwnerObjectsVertically(HWND owner, int32_t delta) {
  ObjectList* list = Objects();
  if (list == nullptr || delta == 0) return;
  std::vector<uint16_t> ids;
  for (const ObjectListEntry& e : list->entries()) {
    // Ids are gathered first so that no record is stored while the list is being walked.
    if (e.owner == owner && (e.flags & kObjectInHeaderFooter) != 0) ids.push_back(e.id);
  }
  for (const uint16_t id : ids) {
    ObjectRecord r{};
    // Each record is read afresh, and an id that no longer exists is skipped.
    if (GetObjectEntry(id, &r) == 0) continue;
    r.y += delta;
    (void)SetObjectEntry(id, r);
    NoteObjectGeometryChanged(id);
  }
}

}  // namespace qd
