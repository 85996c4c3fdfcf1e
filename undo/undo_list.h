// UndoList: the per-document list of undo records with its limits.
//
// Least form: the list holds no records yet; it exists so that a window's lifetime creates and
// frees it where the full list will live.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;

struct UndoList {
  void* records;
  int32_t position;
  int32_t count;
  int32_t record_limit;   // 1000
  int32_t memory_limit;   // 500
  uint32_t flags;
  int32_t group_depth;
};

// A new empty list, or null when memory is short.
UndoList* CreateUndoList();
// Removes every record of the list; 1. A null list is left alone.
int ClearUndoList(UndoList* list);
// Frees the instance's list and clears the field.
void DestroyUndoList(CEditorInstance* instance);

}  // namespace qd
