// Z-order queries and changes over the live objects of one owner.
#include "objects/object_zorder.h"

#include <algorithm>

#include "objects/object_list.h"
#include "qdwin/user.h"

namespace qd {

namespace {

template <typename F>
void ForEachLive(HWND owner, F f) {
  if (ObjectList* list = Objects()) {
    for (ObjectListEntry& e : list->entries()) {
      if (e.owner == owner && IsLive(e)) f(e);
    }
  }
}

// Edges that merely touch do not overlap: with a at x 0 and 100 wide, b at x 100 fails 100 < 100.
bool Overlaps(const ObjectRecord& a, const ObjectRecord& b) {
  return a.x < b.x + ScaledWidth(b) && b.x < a.x + ScaledWidth(a) && a.y < b.y + ScaledHeight(b) &&
         b.y < a.y + ScaledHeight(a);
}

ObjectListEntry* FirstWithZOrder(HWND owner, int32_t z, bool live_only) {
  if (ObjectList* list = Objects()) {
    for (ObjectListEntry& e : list->entries()) {
      if (e.owner == owner && e.z_order == z && (!live_only || IsLive(e))) return &e;
    }
  }
  return nullptr;
}

bool HasBackObject(HWND owner) {
  bool any = false;
  ForEachLive(owner, [&](const ObjectListEntry& e) { any = any || e.z_order < 0; });
  return any;
}

}  // namespace

int32_t GetMaxZOrder(HWND owner) {
  // Starting at 1000 sets a floor: objects at 3 and 7 still give 1000, so the next one put in
  // front gets 1001.
  int32_t best = 1000;
  ForEachLive(owner, [&](const ObjectListEntry& e) { best = std::max(best, e.z_order); });
  return best;
}

int32_t GetMinZOrder(HWND owner) {
  int32_t best = -1000;
  ForEachLive(owner, [&](const ObjectListEntry& e) { best = std::min(best, e.z_order); });
  return best;
}

int32_t GetNextZOrderAbove(HWND owner, int32_t z) {
  // The start value doubles as the answer for no match, so a caller has to rule that case out
  // before doing arithmetic on the result.
  int32_t best = kZOrderFront;
  ForEachLive(owner, [&](const ObjectListEntry& e) {
    if (e.z_order > z && e.z_order < best) best = e.z_order;
  });
  return best;
}

int32_t GetNextZOrderBelow(HWND owner, int32_t z) {
  int32_t best = kZOrderBack;
  ForEachLive(owner, [&](const ObjectListEntry& e) {
    if (e.z_order < z && e.z_order > best) best = e.z_order;
  });
  return best;
}

int32_t FindOverlappingZOrderAbove(HWND owner, const ObjectRecord& record) {
  int32_t best = kZOrderFront;
  ForEachLive(owner, [&](const ObjectListEntry& e) {
    if (e.z_order > record.z_order && e.z_order < best && e.window != record.window && Overlaps(e, record)) {
      best = e.z_order;
    }
  });
  return best;
}

int32_t FindOverlappingZOrderBelow(HWND owner, const ObjectRecord& record) {
  int32_t best = kZOrderBack;
  ForEachLive(owner, [&](const ObjectListEntry& e) {
    if (e.z_order < record.z_order && e.z_order > best && e.window != record.window && Overlaps(e, record)) {
      best = e.z_order;
    }
  });
  return best;
}

int GetObjectByZOrder(HWND owner, int32_t z, ObjectRecord* record, uint16_t* id) {
  ObjectListEntry* e = FirstWithZOrder(owner, z, true);
  if (e == nullptr) return 0;
  if (record) *record = *e;
  if (id) *id = e->id;
  return 1;
}

int SetObjectZOrder(HWND owner, uint16_t id, int32_t target) {
  ObjectListEntry* entry = Objects() ? Objects()->Find(id) : nullptr;
  if (entry == nullptr) return 0;
  const int32_t c = entry->z_order;
  int32_t value = target;
  bool swap = false;
  switch (target) {
    case kZOrderForwardStep:
    case kZOrderBackwardStep: {
      const bool forward = target == kZOrderForwardStep;
      value = forward ? FindOverlappingZOrderAbove(owner, *entry) : FindOverlappingZOrderBelow(owner, *entry);
      if (value == kZOrderFront || value == kZOrderBack) return 0;
      // A step stays within its layer: a front object does not step to 0 or below, nor a back
      // object to 0 or above.
      if ((c > 0 && value <= 0) || (c < 0 && value >= 0)) return 0;
      // The step trades values with the nearest overlapping object and passes those that do not
      // overlap: at 1001, with 1002 clear of it and 1003 overlapping, the object takes 1003 and
      // the other gets 1001.
      swap = true;
      break;
    }
    case kZOrderLayerTop:
      // Without a live back object GetNextZOrderBelow would return kZOrderBack, and adding 1 would
      // yield a command value rather than a place.
      if (!HasBackObject(owner) && c < 0) return 0;
      if (c < 0) {
        value = GetNextZOrderBelow(owner, 0) + 1;
        if (value == 0) return 0;  // the back layer's top is -1
      } else {
        value = GetMaxZOrder(owner) + 1;
        if (c == GetMaxZOrder(owner)) return 0;
      }
      if (c < 0 && c == GetNextZOrderBelow(owner, 0)) return 0;
      break;
    case kZOrderFront:
      if (c == GetMaxZOrder(owner)) return 0;
      value = GetMaxZOrder(owner) + 1;
      break;
    case kZOrderBack:
      if (c == GetMinZOrder(owner)) return 0;
      value = GetMinZOrder(owner) - 1;
      break;
    case kZOrderLayerBottom:
      // In the front layer the new value is one under the lowest: 1001 gives 1000. Objects at 0 or
      // below take the other branch and go below the whole back layer.
      if (c > 0) {
        if (c == GetNextZOrderAbove(owner, 0)) return 0;
        value = GetNextZOrderAbove(owner, 0) - 1;
        if (value == 0) return 0;  // the front layer's lowest value is 1
      } else {
        if (c == GetMinZOrder(owner)) return 0;
        value = GetMinZOrder(owner) - 1;
      }
      break;
    default:
      // Any other target is a plain value; an object already holding it takes over this one's old
      // value, so the two do not end up equal.
      swap = true;
      break;
  }
  if (swap) {
    ObjectListEntry* holder = FirstWithZOrder(owner, value, target != kZOrderForwardStep && target != kZOrderBackwardStep ? false : true);
    if (holder != nullptr && holder != entry) holder->z_order = c;
  }
  entry = Objects()->Find(id);
  entry->z_order = value;
  RestackObjectWindow(owner, entry->window, value);
  return 1;
}

void RestackObjectWindow(HWND owner, HWND window, int32_t z) {
  if (window == nullptr) return;
  const UINT how = SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE;
  ObjectRecord neighbour{};
  if (z < 0) {
    const int32_t below = GetNextZOrderBelow(owner, z);
    if (below != kZOrderBack && GetObjectByZOrder(owner, below, &neighbour, nullptr) && neighbour.window) {
      // Directly above the next lower one: the window before it in the sibling order.
      HWND above = GetWindow(neighbour.window, GW_HWNDPREV);
      // SetWindowPos inserts behind the window it is given, so naming the one before the neighbour
      // lands directly in front of the neighbour. With none before it, HWND_TOP does the same.
      SetWindowPos(window, above ? above : HWND_TOP, 0, 0, 0, 0, how);
    } else {
      SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, how);
    }
    return;
  }
  const int32_t above = GetNextZOrderAbove(owner, z);
  if (above != kZOrderFront && GetObjectByZOrder(owner, above, &neighbour, nullptr) && neighbour.window) {
    // Here inserting behind the next higher window is already the right place.
    SetWindowPos(window, neighbour.window, 0, 0, 0, 0, how);
  } else {
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, how);
  }
}

// Shifts each layer as a block, so order and gaps remain: front values 5 and 8 become 1001 and
// 1004, back values -3 and -7 become -1001 and -1005. A layer that already begins at 1001 or
// further out is left alone.
void NormalizeZOrders(HWND owner) {
  int32_t a = 0, b = 0;
  ForEachLive(owner, [&](const ObjectListEntry& e) {
    if (e.z_order > 0 && (a == 0 || e.z_order < a)) a = e.z_order;
    if (e.z_order < 0 && (b == 0 || e.z_order > b)) b = e.z_order;
  });
  ForEachLive(owner, [&](ObjectListEntry& e) {
    if (e.z_order > 0 && a != 0 && a <= 1000) e.z_order += 1001 - a;
    if (e.z_order < 0 && b >= -1000 && b <= -1) e.z_order -= b + 1001;
  });
}

void CacheZOrderRange(HWND owner) {
  ObjectList* list = Objects();
  if (list == nullptr) return;
  // A snapshot: objects added later do not move it, which lets AdjustIncomingZOrder offset a
  // series of objects from one base. A null owner switches that offset off.
  list->cached_owner = owner;
  list->cached_highest = owner ? GetMaxZOrder(owner) : 0;
  list->cached_lowest = owner ? GetMinZOrder(owner) : 0;
}

int32_t AdjustIncomingZOrder(HWND owner, int32_t z) {
  if (z == 0) return 0;
  ObjectList* list = Objects();
  int32_t result = z;
  // With the cached highest at 1005, an incoming 3 becomes 1008; negative values count down from
  // the cached lowest. If a live object already holds the result, the value goes one beyond the
  // current extreme of its layer.
  if (list && owner == list->cached_owner && owner != nullptr) result += z > 0 ? list->cached_highest : list->cached_lowest;
  if (FirstWithZOrder(owner, result, true) != nullptr) result = result > 0 ? GetMaxZOrder(owner) + 1 : GetMinZOrder(owner) - 1;
  return result;
}

}  // namespace qd
