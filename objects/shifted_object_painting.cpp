/*
 * Paints objects a second time at an offset, either as one sorted layer of positioned objects or
 * as a single object in a view.
 */
#include "objects/shifted_object_painting.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "objects/object_list.h"
#include "objects/object_record.h"

namespace qd {

void PaintShiftedObjects(CEditorInstance* instance, HDC dc, const ObjectPage* page, const std::vector<uint16_t>& ids,
                         bool behind, POINT offset) {
  struct Entry {
    int32_t z;
    uint16_t id;
  };
  std::vector<Entry> layer;
  for (const uint16_t id : ids) {
    ObjectRecord r{};
    // Objects with z-order 0 belong to neither layer. With behind true, -2 is kept and 3 is
    // skipped.
    if (GetObjectEntry(id, &r) == 0 || !IsLive(r) || !IsPositioned(r) || r.z_order == 0 || (r.z_order < 0) != behind) {
      continue;
    }
    layer.push_back({r.z_order, id});
  }
  // The stable sort keeps objects of equal z-order in the order of ids.
  std::stable_sort(layer.begin(), layer.end(), [](const Entry& a, const Entry& b) { return a.z < b.z; });
  for (const Entry& e : layer) {
    // Read again: a host answering a paint may change the list.
    ObjectRecord r{};
    if (GetObjectEntry(e.id, &r) == 0 || !IsLive(r)) continue;
    if (page == nullptr) {
      if (dc != nullptr) PaintObjectWindow(instance, dc, e.id, r, &offset, nullptr, kNoStrikeColour);
      continue;
    }
    const int32_t x = r.x + offset.x;
    // On a page, scroll_y is taken off the stored position: y 3000, scroll_y 1000 and offset 500
    // give 2500. The horizontal position has no such term.
    const int32_t y = r.y - instance->scroll_y + offset.y;
    PaintObjectToTarget(*page, instance, e.id, r, RECT{x, y, x + ScaledWidth(r), y + ScaledHeight(r)}, nullptr,
                        kNoStrikeColour);
  }
}

void PaintShiftedObjectInView(CEditorInstance* instance, HDC dc, uint16_t id, POINT offset) {
  ObjectRecord r{};
  if (dc == nullptr || GetObjectEntry(id, &r) == 0 || !IsLive(r)) return;
  PaintObjectWindow(instance, dc, id, r, &offset, nullptr, kNoStrikeColour);
}

}  // namespace qd
