// The pending update area of hosted display and the redraw helpers around it.
#include "layout/update_area.h"

#include <algorithm>

#include "core/instance_access.h"
#include "core/notifications.h"
#include "qdwin/user.h"

namespace qd {

namespace {

// Sends a changed rectangle to the place that has to show it: the control's window, its parent or
// grandparent, or the pending update area on the instance. Visible windows are invalidated through
// RedrawWindow, with the rectangle first mapped into the target's client pixels. In hosted display
// AccumulateDirtyRect merges it into update_rect, and kStateUpdatePending marks that area as
// filled.
constexpr UINT kRedrawFlags = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN;

// A null window stands for the screen. Passing exactly two points makes MapWindowPoints treat them
// as a rectangle and keep left and right in order for mirrored windows.
void MapRect(HWND from, HWND to, RECT* rect) { MapWindowPoints(from, to, reinterpret_cast<POINT*>(rect), 2); }

RECT ChangedRect(HWND window, const RECT& client, const RECT* rect, HWND child) {
  RECT changed = client;
  if (child && rect) {
    changed = *rect;
    MapRect(child, window, &changed);
  } else if (child) {
    GetWindowRect(child, &changed);
    MapRect(nullptr, window, &changed);
  } else if (rect) {
    changed = *rect;
  }
  return changed;
}

void StorePositions(CEditorInstance* instance, uint32_t first, uint32_t last) {
  // A first position of 0 means that no range is known. Two known ranges widen, so 10 to 20 and 5
  // to 12 give 5 to 20; otherwise the new pair replaces the old one, and 0, 0 erases it.
  if (first != 0 && instance->update_first_position != 0) {
    instance->update_last_position = std::max(instance->update_last_position, last);
    instance->update_first_position = std::min(instance->update_first_position, first);
  } else {
    instance->update_last_position = last;
    instance->update_first_position = first;
  }
}

}  // namespace

bool AccumulateDirtyRect(HWND window, CEditorInstance* instance, const RECT* rect, HWND child, bool clip,
                         uint32_t first_position, uint32_t last_position) {
  RECT client{};
  GetClientRect(window, &client);
  RECT changed = ChangedRect(window, client, rect, child);
  // A rectangle wholly outside the client area becomes empty here and is dropped by the next test.
  if ((child || rect) && clip) IntersectRect(&changed, &changed, &client);
  if (IsRectEmpty(&changed)) return false;
  // The bit alone does not suffice: with an empty update_rect the new rectangle replaces it and
  // its position range stays usable.
  const bool pending = (instance->state_bits & kStateUpdatePending) != 0 && !IsRectEmpty(&instance->update_rect);
  // A range that joins an earlier rectangle is no longer known exactly.
  if (pending) first_position = last_position = 0;
  StorePositions(instance, first_position, last_position);
  if (pending) {
    // The union is the bounding box, so it may cover pixels between the two that did not change.
    UnionRect(&instance->update_rect, &instance->update_rect, &changed);
  } else {
    instance->update_rect = changed;
  }
  instance->state_bits |= kStateUpdatePending;
  return true;
}

bool RedrawControl(HWND window, const RECT* rect, CEditorInstance* instance) {
  if (instance->style_options & kStyleNoDisplay) return false;
  bool redrawn = false;
  if (IsWindowVisible(window)) {
    const bool on_itself = (instance->style_options & kStylePaintsOwnBackground) &&
                           !(instance->behaviour_options & kBehaviourRedrawThroughParent);
    HWND parent = GetParent(window);
    // A control that does not paint its own background needs the parent to draw beneath it first;
    // RDW_ALLCHILDREN then brings the redraw down to the control.
    if (on_itself || !parent) {
      redrawn = RedrawWindow(window, rect, nullptr, kRedrawFlags) != FALSE;
    } else {
      RECT area{};
      if (rect) {
        area = *rect;
      } else {
        GetClientRect(window, &area);
      }
      MapRect(window, parent, &area);
      redrawn = RedrawWindow(parent, &area, nullptr, kRedrawFlags) != FALSE;
    }
  }
  // Reached for a hidden window too; the return value tells only of RedrawWindow.
  if (instance->behaviour_options & kBehaviourHostedDisplay) {
    AccumulateDirtyRect(window, instance, rect, nullptr, true, 0, 0);
  }
  return redrawn;
}

void InvalidateInParent(HWND window, const RECT* rect, bool use_grandparent) {
  HWND target = GetParent(window);
  // Without a grandparent the call ends below and does not fall back to the parent.
  if (target && use_grandparent) target = GetParent(target);
  if (!target) return;
  if (IsWindowVisible(target)) {
    RECT area{};
    if (rect) {
      area = *rect;
      MapRect(window, target, &area);
    } else {
      GetWindowRect(window, &area);
      MapRect(nullptr, target, &area);
    }
    RedrawWindow(target, &area, nullptr, kRedrawFlags);
    return;
  }
  // A hidden target is not redrawn, but an editor in hosted display still has to tell its host, so
  // the area goes to that editor's instance.
  if (!IsEditorWindow(target)) return;
  LockedInstance instance(target);
  if (!instance) return;
  if ((instance->behaviour_options & kBehaviourHostedDisplay) && !(instance->style_options & kStyleNoDisplay)) {
    AccumulateDirtyRect(target, instance.get(), rect, window, true, 0, 0);
  }
}

bool RedrawBorderInParent(HWND window, RECT rect) {
  if (!IsWindowVisible(window)) return false;
  HWND parent = GetParent(window);
  if (!parent) return false;
  const int border_x = GetSystemMetrics(SM_CXBORDER);
  const int border_y = GetSystemMetrics(SM_CYBORDER);
  OffsetRect(&rect, -border_x, -border_y);
  MapRect(window, parent, &rect);
  RedrawWindow(parent, &rect, nullptr, kRedrawFlags);
  // Validating the inner part leaves only the ring invalid: with borders of one pixel, a 100 x 50
  // rectangle keeps its outermost pixels and the inner 98 x 48 are taken out again.
  InflateRect(&rect, -border_x, -border_y);
  RedrawWindow(parent, &rect, nullptr, RDW_VALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return true;
}

}  // namespace qd
