// The stand-in table of positioned objects.
#include "layout/positioned_objects.h"

#include <vector>

namespace qd {

namespace {

// Process-wide like the object list it stands for; read and written only on the window
// thread inside the message wrapper, so it needs no lock.
std::vector<PositionedObject>& Table() {
  static std::vector<PositionedObject> table;
  return table;
}

int32_t Scaled(int32_t length, uint16_t percent) {
  return static_cast<int32_t>(static_cast<int64_t>(length) * percent / 100);
}

}  // namespace

std::span<PositionedObject> PositionedObjects() { return Table(); }

bool ReplacePositionedObjects(std::span<const PositionedObject> objects) {
  Table().assign(objects.begin(), objects.end());
  return true;
}

PositionedObject* FindPositionedObject(uint16_t id) {
  for (PositionedObject& object : Table()) {
    if (object.id == id) return &object;
  }
  return nullptr;
}

RECT GetObjectExtent(const PositionedObject& object) {
  RECT r{};
  r.left = object.x - object.distance_left;
  r.top = object.y - object.distance_top;
  r.right = object.x + Scaled(object.width, object.horizontal_scale) + object.distance_right;
  r.bottom = object.y + Scaled(object.height, object.vertical_scale) + object.distance_bottom;
  return r;
}

int32_t GetObjectTextPosition(const CEditorInstance* /*instance*/, uint16_t id) {
  const PositionedObject* object = FindPositionedObject(id);
  return object ? object->text_position : -1;
}

}  // namespace qd
