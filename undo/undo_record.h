// The undo record of one message: BeginUndoRecord opens it before the dispatch (capturing
// what the replay needs and storing it with its snapshot), EndUndoRecord completes or drops
// it after the handler returned. Operations that do not arrive as one message call both
// themselves with a message number.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "core/errors.h"

namespace qd {

struct UndoList;
struct UndoRecord;

// The recording flags: 0 when the message is not recorded.
uintptr_t BeginUndoRecord(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance);
// Called only with nonzero recording flags.
void EndUndoRecord(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                   LRESULT result, uintptr_t flags);
// Appends an opened record (the scratch record is copied into the list).
[[nodiscard]] ErrorCode StoreUndoRecord(HWND window, CEditorInstance* instance, UndoList* list, UndoRecord* record);
// Joins the newest WM_CHAR record into the one before it where the typing continues.
void MergeTypingRecords(UndoList* list, UndoRecord* records);

}  // namespace qd
