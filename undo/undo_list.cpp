#include "undo/undo_list.h"

#include <new>

#include "core/editor_instance.h"

namespace qd {

UndoList* CreateUndoList() {
  auto* list = new (std::nothrow) UndoList{};
  if (!list) return nullptr;
  list->record_limit = 1000;
  list->memory_limit = 500;
  return list;
}

int ClearUndoList(UndoList* list) {
  if (list == nullptr) return 1;
  list->position = 0;
  list->count = 0;  // the least form holds no record data to free
  return 1;
}

void DestroyUndoList(CEditorInstance* instance) {
  delete instance->undo_list;
  instance->undo_list = nullptr;
}

}  // namespace qd
