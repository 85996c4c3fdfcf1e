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

PositionedRange PositionedOnly() {
  ObjectList* list = Objects();
  // Both index pointers are null, so begin equals end and a loop stops before reading the null
  // base.
  if (list == nullptr) return PositionedRange(nullptr, nullptr, nullptr);
  const std::vector<uint16_t>& indexes = list->PositionedIndexes();
  // The range borrows pointers into the entries and the index vector, so it must not outlive a
  // change that moves either; indexes 0 and 3 yield entries 0 and 3.
  return PositionedRange(list->entries().data(), indexes.data(), indexes.data() + indexes.size());
}

bool ReplacePositionedObjects(std::span<const PositionedObject> objects) {
  ProcessTables& tables = GetProcessTables();
  if (tables.objects == nullptr) tables.objects = new (std::nothrow) ObjectList();
  if (tables.objects == nullptr) return false;
  // Clearing comes before the copying, so the span must not view this list; a failed add leaves
  // the earlier copies in place.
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
  // The third argument selects the longer overload, so this does not call itself.
  return GetObjectTextPosition(instance, id, nullptr);
}

}  // namespace qd
