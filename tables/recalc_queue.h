// The recalculation queue of a window: formula cells (and cells with a number format) waiting
// to be evaluated, each at a level that orders it after the cells it reads. The queue runs
// after the message that changed a cell, or, while the user types in a plain cell, once the
// caret leaves that cell.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

#pragma pack(push, 1)
struct RecalcEntry {
  uint16_t id;  // the lowest free number from 1; the array is sorted by it
  int32_t references;
  int16_t table;  // the table's first part
  int32_t cell;   // whole-table number
  uint16_t level;  // 0 clear the cell's text; n reached over n - 1 links
};

struct RecalcQueue {
  RecalcEntry* entries;  // new[]; null when empty
  uint16_t count;
  uint16_t capacity;
  int32_t remembered_cell;  // document-wide number of the plain cell being typed in; 0 none
};
#pragma pack(pop)

// The window's queue, made on first use; null when it cannot be made.
RecalcQueue* GetRecalcQueue(CEditorInstance* instance);
void FreeRecalcQueue(CEditorInstance* instance);
// Room for n entries (0 frees them): at least 2, doubling when growing by less than double,
// never below half the capacity. False when memory runs out.
bool ResizeRecalcQueue(RecalcQueue* queue, int n);
// The entry's id; an equal entry gains a reference. 0 when memory runs out.
uint16_t AddRecalcEntry(RecalcQueue* queue, int16_t table, int32_t cell, uint16_t level);
// Queues the cells that read the cell, and theirs, at growing levels; 0 when a chain leads
// back to the key cell (a circular reference).
int QueueDependents(CEditorInstance* instance, CTextBlock* block, int16_t table, int32_t cell, int32_t key,
                    uint16_t level);
// After the text of the cell at the 0-based offset changed.
void QueueCellRecalc(CEditorInstance* instance, CTextBlock* block, int offset, bool remember);
// Queues the cell (1-based index) itself at the level.
void QueueCellAtLevel(CEditorInstance* instance, CTextBlock* block, int index, uint16_t level);
// Evaluates the queue after the message, when it may run now.
void RunPendingRecalc(HWND window, CEditorInstance* instance, WPARAM wparam, UINT message);
bool HasPendingRecalc(const CEditorInstance* instance);

}  // namespace qd
