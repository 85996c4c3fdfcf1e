// The view of the object list that layout reads.
#include "layout/positioned_objects.h"

#include <new>

#include "core/process_tables.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_list.h"

namespace qd {

std::span<PositionedObject> PositionedObjects() {
  ObjectList* list = Objects();
  return list ? list->entries() : std::span<PositionedObject>();
}

bool ReplacePositionedObjects(std::span<const PositionedObject> objects) {
  ProcessTables& tables = GetProcessTables();
  if (tables.objects == nullptr) tables.objects = new (std::nothrow) ObjectList();
  if (tables.objects == nullptr) return false;
  tables.objects->Clear();
  for (const PositionedObject& object : objects) {
    if (!tables.objects->AddWithId(object.id, object)) return false;
  }
  return true;
}

PositionedObject* FindPositionedObject(uint16_t id) {
  ObjectList* list = Objects();
  return list ? list->Find(id) : nullptr;
}

int32_t GetObjectTextPosition(const CEditorInstance* instance, uint16_t id) {
  return GetObjectTextPosition(instance, id, nullptr);
}

}  // namespace qd
