// Routing the mouse into the objects of the active header or footer (see
// header_object_routing.h).
#include "objects/header_object_routing.h"

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/message_road.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "qdwin/user.h"

namespace qd {
namespace {

// Both coordinates are cut to 16 bits first; otherwise the sign bits of a negative x would
// overwrite y. The point (-5, 10) packs as 0x000AFFFB.
LPARAM PointParameter(POINT p) {
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16) |
                             static_cast<uint16_t>(p.x));
}

// The sub-window waits for one of its header or footer objects to be placed with the mouse.
bool WaitsForHeaderObject(HWND sub_window) {
  {
    // The inner block releases the lock before the pending object is looked up.
    LockedInstance nested(sub_window);
    if (!nested || (nested->behaviour_options & kBehaviourObjectWaitsPlacing) == 0) return false;
  }
  ObjectRecord pending{};
  uint16_t id = 0;
  return FindPendingObjectInsert(sub_window, &pending, &id) != 0 && (pending.flags & kObjectInHeaderFooter) != 0;
}

}  // namespace

UINT NonClientMouseMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE: return WM_NCMOUSEMOVE;
    case WM_LBUTTONDOWN: return WM_NCLBUTTONDOWN;
    case WM_LBUTTONUP: return WM_NCLBUTTONUP;
    case WM_LBUTTONDBLCLK: return WM_NCLBUTTONDBLCLK;
    case WM_RBUTTONDOWN: return WM_NCRBUTTONDOWN;
    case WM_RBUTTONUP: return WM_NCRBUTTONUP;
    case WM_RBUTTONDBLCLK: return WM_NCRBUTTONDBLCLK;
    // 0 tells the caller that there is no non-client counterpart, and the message then goes out in
    // its client form.
    default: return 0;
  }
}

HWND ObjectWindowFromPoint(HWND owner, POINT screen, int* hit) {
  *hit = kObjectHitInside;
  ObjectList* list = Objects();
  if (list == nullptr) return owner;
  HWND best = nullptr;
  int32_t best_z = 0;
  for (const ObjectListEntry& e : list->entries()) {
    if (e.owner != owner || !IsLive(e) || e.window == nullptr) continue;
    RECT r{};
    // The window rectangle includes the border, so a point on the border also finds the object.
    if (!GetWindowRect(e.window, &r) || !PtInRect(&r, screen)) continue;
    // The highest z_order wins; among equals the first entry in the list is kept.
    if (best == nullptr || e.z_order > best_z) {
      best = e.window;
      best_z = e.z_order;
    }
  }
  if (best == nullptr) return owner;
  RECT client{};
  GetClientRect(best, &client);
  POINT local = screen;
  ScreenToClient(best, &local);
  // Inside the window but outside its client area means the border.
  if (!PtInRect(&client, local)) *hit = kObjectHitBorder;
  return best;
}

bool RouteMouseToObjectWindow(HWND window, HWND sub_window, UINT message, WPARAM wparam, POINT point, LRESULT* result) {
  *result = 0;
  if (sub_window == nullptr || !IsWindow(sub_window)) return false;
  // Screen coordinates are the common ground between the receiving window, the sub-window and the
  // objects.
  POINT screen = point;
  ClientToScreen(window, &screen);
  bool sent = false;
  int hit = kObjectHitInside;
  HWND object = ObjectWindowFromPoint(sub_window, screen, &hit);
  if (object != sub_window) {
    const UINT non_client = hit == kObjectHitBorder ? NonClientMouseMessage(message) : 0;
    // Non-client mouse messages carry screen coordinates, client ones the receiver's own.
    if (non_client != 0) {
      *result = SendMessageW(object, non_client, wparam, PointParameter(screen));
    } else {
      POINT local = screen;
      ScreenToClient(object, &local);
      *result = SendMessageW(object, message, wparam, PointParameter(local));
    }
    sent = true;
  }
  // Checked again because handling the first message may have destroyed the sub-window. While an
  // object waits to be placed, the sub-window gets the press as well, and its result replaces the
  // object's.
  if (message == WM_LBUTTONDOWN && IsWindow(sub_window) && WaitsForHeaderObject(sub_window)) {
    POINT local = screen;
    ScreenToClient(sub_window, &local);
    *result = SendMessageW(sub_window, message, wparam, PointParameter(local));
    sent = true;
  }
  return sent;
}

}  // namespace qd
