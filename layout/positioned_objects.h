// The positioned objects as text flow and object placement read them: the fields of the
// process-wide object list's records that layout needs, and their extents.
//
// The object list itself belongs to the object subsystem. Until it keeps records, this table
// stands in for it: tests place objects here (ReplacePositionedObjects), and placement writes
// records back here, in place. Ids are unique; the order is the list's order.
#pragma once

#include <cstdint>
#include <span>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr uint32_t kObjectFixedOnPage = 0x400;
constexpr uint16_t kObjectDeleted = 0x2;
constexpr uint16_t kObjectPending = 0x4;
constexpr uint16_t kObjectHiddenKept = 0x8;

enum ObjectMode : uint16_t {
  kObjectAsCharacter = 0,
  kObjectPositioned = 1,
  kObjectLinesBelow = 2,
  kObjectTextFlows = 3,
};

struct PositionedObject {
  uint16_t id;
  HWND window;
  uint32_t flags;
  int32_t x, y;  // document twips
  uint16_t horizontal_scale, vertical_scale;  // percent
  int32_t width, height;  // twips, unscaled
  int32_t distance_left, distance_top, distance_right, distance_bottom;
  uint16_t mode;
  HWND owner;
  uint16_t state;
  int32_t z_order;  // above 0: in front of the text
  int32_t anchor_offset_x, anchor_offset_y;
  int32_t text_position;  // 1-based document position of the anchor, -1 none
};

// The list in its order; records may be changed in place.
std::span<PositionedObject> PositionedObjects();
// Replaces the whole list (a copy is kept); false when it cannot be stored.
bool ReplacePositionedObjects(std::span<const PositionedObject> objects);
// The record with the id, null when it is not in the list.
PositionedObject* FindPositionedObject(uint16_t id);

// Deleted and pending objects take part in nothing.
inline bool IsLiveObject(const PositionedObject& object) {
  return (object.state & (kObjectDeleted | kObjectPending)) == 0;
}
// The scaled size of the object, with its distances around it, in document twips.
RECT GetObjectExtent(const PositionedObject& object);
// The document position of the object's anchor (1-based), -1 when it has none.
int32_t GetObjectTextPosition(const CEditorInstance* instance, uint16_t id);
// The window whose objects lie beside this window's lines: objects belong to the window
// they are placed in.
inline HWND ObjectOwnerOf(HWND window) { return window; }

}  // namespace qd
