/*
 * Keeps a per-window list of cells to recalculate and works it off in one pass. A changed cell
 * enters through QueueCellRecalc, which also follows the dependents lists and gives each further
 * link a higher level. RunPendingRecalc then goes through the levels in ascending order, so a
 * formula reads input texts that lower levels have already rewritten. Each new text goes through
 * ReplaceCellText, which widens one shared document range that is reformatted once at the end.
 * While kStyleRecalcRunning is set, nothing new is queued and the run cannot start again.
 */
#include "tables/recalc_queue.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/editor_instance.h"
#include "core/localized_strings.h"
#include "core/module_state.h"
#include "core/notifications.h"
#include "edit/edit_positions.h"
#include "io/selection_text.h"
#include "layout/reformat_driver.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "qdwin/user.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/cell_record.h"
#include "tables/cell_separators.h"
#include "tables/formula_bridge.h"
#include "tables/formula_links.h"
#include "tables/table_parts.h"
#include "tables/table_store.h"

namespace qd {
namespace {

// Virtual key code of the digit 0; arrows, Tab and Enter have lower codes.
constexpr UINT kVirtualKeyZero = 0x30;
// String ids of the words written into a cell in place of a result; ErrorWordFor chooses among
// them.
constexpr UINT kErrorWordReference = 207;
constexpr UINT kErrorWordCalculation = 208;
constexpr UINT kErrorWordUnsupported = 209;
constexpr UINT kErrorWordFormula = 210;
constexpr int kErrorWordCapacity = 64;

// Null until GetRecalcQueue has made the queue, so callers that do not make it must test for that.
RecalcQueue* QueueOf(const CEditorInstance* instance) { return static_cast<RecalcQueue*>(instance->recalc_queue); }

// The cells of all earlier blocks plus the index: a cell's number over the document.
int32_t DocumentCellNumber(const CEditorInstance* instance, const CTextBlock* block, int index) {
  // With 10 and 5 cells in the two blocks before it, index 3 of the third block gives 18.
  int32_t number = index;
  for (const CTextBlock* b = instance->first_block; b != nullptr && b != block; b = b->next) number += b->cell_count();
  return number;
}

// Gives 0 outside a cell, which can never equal a remembered cell, so leaving the table also
// releases the queue.
int32_t CellNumberAtCaret(const CEditorInstance* instance) {
  const CTextBlock* block = instance->caret.block;
  if (block == nullptr || block->cell_count() == 0) return 0;
  const int index = GetCellAtPos(instance->caret.offset, block);
  return index != 0 ? DocumentCellNumber(instance, block, index) : 0;
}

// Whether the queue runs after this message, given the plain cell being typed in.
bool MayRunAfter(const CEditorInstance* instance, const RecalcQueue& queue, UINT message, WPARAM wparam) {
  // No plain cell is being typed in, so nothing has to wait and any message will do.
  if (queue.remembered_cell == 0) return true;
  switch (message) {
    case WM_KEYDOWN:
      // Character keys do not release the queue on key-down; the WM_CHAR that follows is tested
      // instead. Lower codes, such as the arrows, fall through to the caret test.
      if (wparam >= kVirtualKeyZero) return false;
      [[fallthrough]];
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: return CellNumberAtCaret(instance) != queue.remembered_cell;
    case QDM_UNDO:
    case QDM_REDO: return true;
    default: return false;
  }
}

// The chain of cells walked so far: a dependent already on it ends its branch, so that a
// cycle away from the key cell is not walked for ever.
int QueueDependentsOn(CEditorInstance* instance, CTextBlock* block, int16_t table, int32_t cell, int32_t key,
                      uint16_t level, std::vector<int32_t>* chain) {
  // The lookup works on copies, because the entries and the recursion below need the block and
  // handle the caller passed.
  CTextBlock* b = block;
  int16_t h = table;
  const int index = FindTableCellByNumber(&b, &h, cell);
  if (index == 0) return 1;
  const int32_t* dependents = b->cells[static_cast<uint32_t>(index - 1)].dependents;
  if (dependents == nullptr) return 1;
  // A cell that lists itself ends the branch before any of its dependents is queued.
  for (const int32_t* d = dependents; *d != 0; ++d) {
    if (*d == cell) return 1;
  }
  // The list may be replaced while walking; walk a copy.
  std::vector<int32_t> listed;
  for (const int32_t* d = dependents; *d != 0; ++d) listed.push_back(*d);
  chain->push_back(cell);
  for (const int32_t d : listed) {
    // The walk is back at its key cell. The 0 passes up through all callers and stops the whole
    // walk, but entries added so far stay queued.
    if (d == key) {
      chain->pop_back();
      return 0;
    }
    if (std::find(chain->begin(), chain->end(), d) != chain->end()) continue;
    (void)AddRecalcEntry(QueueOf(instance), table, d, level);
    // One link further means one level more: if C reads B and B reads A, walking from A at level 2
    // queues B at 2 and C at 3.
    if (QueueDependentsOn(instance, block, table, d, key, static_cast<uint16_t>(level + 1), chain) == 0) {
      chain->pop_back();
      return 0;
    }
  }
  chain->pop_back();
  return 1;
}

// Replaces the text before the cell's end mark; the caret and anchor keep their place.
ErrorCode ReplaceCellText(CEditorInstance* instance, CTextBlock* block, int index, const WCHAR* text, int32_t* low,
                          int32_t* high) {
  const CellRecord& c = block->cells[static_cast<uint32_t>(index - 1)];
  // The offsets are taken before the edits, while the record still describes the old text. first
  // and last are 1-based and last is the end mark: 11 and 15 give from 10 and to 14, four
  // characters.
  const int from = c.first - 1;
  const int to = c.last - 1;
  int n = 0;
  while (text[n] != 0) ++n;
  // An unchanged text makes no edit and leaves low and high alone, so it causes no reformatting.
  if (to - from == n && std::equal(text, text + n, block->chars() + from)) return kOk;
  ErrorCode rc = kOk;
  // A negative count deletes the characters before the position: at 14 with -4, those from 10 to
  // 13. The new text then goes in at from, ahead of the end mark.
  if (to > from) rc = InsertDeleteText(instance, block, to, from - to, nullptr, true, 0);
  if (rc == kOk && n > 0) rc = InsertDeleteText(instance, block, from, n, text, true, 0);
  if (rc != kOk) return rc;
  const int delta = n - (to - from);
  // Positions from the end mark on shift by the change in length, and those inside the old text go
  // to its start. When 10 to 14 receives seven characters, delta is 3: a caret at 20 moves to 23,
  // one at 12 moves to 10.
  if (instance->caret.block == block && instance->caret.offset >= to) {
    instance->caret.offset = static_cast<uint16_t>(instance->caret.offset + delta);
  } else if (instance->caret.block == block && instance->caret.offset > from) {
    instance->caret.offset = static_cast<uint16_t>(from);
  }
  if (instance->anchor.block == block && instance->anchor.offset >= to) {
    instance->anchor.offset = static_cast<uint16_t>(instance->anchor.offset + delta);
  } else if (instance->anchor.block == block && instance->anchor.offset > from) {
    instance->anchor.offset = static_cast<uint16_t>(from);
  }
  // The range is in document positions and reaches one past the new text, so that it takes in the
  // end mark and is not empty for a cleared cell.
  const int32_t start = PositionInDocument(instance, block, from);
  *low = std::min(*low, start);
  *high = std::max(*high, start + n + 1);
  return kOk;
}

// Any status without a word of its own gets the general formula word.
UINT ErrorWordFor(uint16_t status) {
  switch (status) {
    case kFormulaStatusBadReference: return kErrorWordReference;
    case kFormulaStatusNoResult: return kErrorWordCalculation;
    case kFormulaStatusUnsupported: return kErrorWordUnsupported;
    default: return kErrorWordFormula;
  }
}

// The cell's text as the module reads it: breaks as CR LF, then a NUL.
bool AppendCellText(const CTextBlock* block, int index, std::vector<WCHAR>* input) {
  const CellRecord& c = block->cells[static_cast<uint32_t>(index - 1)];
  std::vector<uint8_t> bytes;
  // Ending at last - 1 leaves the cell's end mark out of the input.
  if (ConvertBlockTextToPlain(block, c.first, static_cast<uint32_t>(c.last - 1), 8, &bytes) != kOk) return false;
  const auto* text = reinterpret_cast<const WCHAR*>(bytes.data());
  const size_t n = bytes.size() / sizeof(WCHAR);
  // Only the part before the first NUL is taken, so each cell adds exactly one terminator and the
  // texts stay separable.
  size_t used = 0;
  while (used < n && text[used] != 0) ++used;
  input->insert(input->end(), text, text + used);
  input->push_back(0);
  return true;
}

// Computes one cell and writes the result or an error word as its text. A formula takes the texts
// of its listed input cells, in list order; a cell with only a number format takes its own text. A
// table, cell or input that cannot be found leaves the text as it is and still returns kOk, so the
// rest of the queue goes on.
ErrorCode EvaluateCellFormula(CEditorInstance* instance, CTextBlock* block, int16_t table, int32_t number,
                              int32_t* low, int32_t* high) {
  int16_t handle = table;
  const int index = FindTableCellByNumber(&block, &handle, number);
  if (index == 0) return kOk;
  TableInfo info{};
  if (!GetTableRecord(table, &info)) return kOk;
  CellRecord cell = block->cells[static_cast<uint32_t>(index - 1)];
  // A status already stored in the record skips the evaluation and leads straight to its error
  // word.
  uint16_t status = cell.formula_status;
  WCHAR* result = nullptr;
  if (status == 0) {
    std::vector<WCHAR> input;
    if (cell.formula != nullptr) {
      bool found = true;
      const auto* listed = cell.input_cells != nullptr ? static_cast<const int32_t*>(GlobalLock(cell.input_cells)) : nullptr;
      for (const int32_t* n = listed; n != nullptr && *n != 0 && found; ++n) {
        CTextBlock* b = block;
        int16_t h = table;
        const int read = FindTableCellByNumber(&b, &h, *n);
        found = read != 0 && AppendCellText(b, read, &input);
      }
      // Unlocked before the early return below, so that a missing input does not leave the list
      // locked.
      if (listed != nullptr) GlobalUnlock(cell.input_cells);
      if (!found) return kOk;
    } else if (cell.number_format != nullptr) {
      // An empty cell has nothing to format and stays empty.
      if (cell.last <= cell.first || !AppendCellText(block, index, &input)) return kOk;
    } else {
      return kOk;
    }
    const ModuleState& state = GetModuleState();
    // The preparation can change the length, so the buffer is cut to the length returned. The NUL
    // added afterwards is not counted in the length passed on.
    input.resize(static_cast<size_t>(PrepareFormulaInput(input.data(), static_cast<int>(input.size()),
                                                         state.decimal_separator, state.thousands_separator)));
    // Rows are counted only for formulas flagged as needing them; the others are passed 0.
    const int32_t rows = (cell.formula_flags & kFormulaNeedsTotalRows) != 0 ? CountTableRows(block, handle, 0) : 0;
    input.push_back(0);
    result = CallGetFormulaResult(instance, number, cell.formula, cell.number_format, info.columns, rows, input.data(),
                                  static_cast<int32_t>(input.size() - 1), &status);
    // Turns a missing result into an error, so that the success branch below always has a string
    // to copy.
    if (status == 0 && result == nullptr) status = kFormulaStatusNoResult;
  }
  ErrorCode rc = kOk;
  if (status == 0) {
    rc = ReplaceCellText(instance, block, index, result, low, high);
  } else {
    WCHAR word[kErrorWordCapacity] = {};
    (void)LoadInstanceString(instance, ErrorWordFor(status), word, kErrorWordCapacity);
    rc = ReplaceCellText(instance, block, index, word, low, high);
  }
  // The string is released here whichever branch ran, as an error status may come with a result
  // too.
  if (result != nullptr) SysFreeString(result);
  return rc;
}

// Serves level 0: the text goes, the end mark stays. A cell or table that is not found, or has no
// text, counts as done.
ErrorCode ClearQueuedCell(CEditorInstance* instance, int16_t table, int32_t number, int32_t* low, int32_t* high) {
  int16_t handle = table;
  CTextBlock* block = FindTableBlock(instance, &handle, 0);
  if (block == nullptr) return kOk;
  const int index = FindTableCellByNumber(&block, &handle, number);
  if (index == 0) return kOk;
  const CellRecord& c = block->cells[static_cast<uint32_t>(index - 1)];
  if (c.last <= c.first) return kOk;
  return ReplaceCellText(instance, block, index, u"", low, high);
}

// A cell reached over paths of different length has several entries. If it is queued at 2 and at
// 4, only the entry at 4 is evaluated, after the inputs on the longer path.
bool QueuedHigher(const RecalcQueue& queue, const RecalcEntry& entry) {
  for (int i = 0; i < queue.count; ++i) {
    const RecalcEntry& other = queue.entries[i];
    if (other.table == entry.table && other.cell == entry.cell && other.level > entry.level) return true;
  }
  return false;
}

}  // namespace

RecalcQueue* GetRecalcQueue(CEditorInstance* instance) {
  if (instance->recalc_queue == nullptr) instance->recalc_queue = new (std::nothrow) RecalcQueue{};
  return QueueOf(instance);
}

// The pointer is cleared so that a later GetRecalcQueue makes a new queue.
void FreeRecalcQueue(CEditorInstance* instance) {
  RecalcQueue* queue = QueueOf(instance);
  if (queue == nullptr) return;
  delete[] queue->entries;
  delete queue;
  instance->recalc_queue = nullptr;
}

bool HasPendingRecalc(const CEditorInstance* instance) {
  const RecalcQueue* queue = QueueOf(instance);
  return queue != nullptr && queue->count > 0;
}

bool ResizeRecalcQueue(RecalcQueue* queue, int n) {
  if (n == 0) {
    delete[] queue->entries;
    queue->entries = nullptr;
    queue->count = queue->capacity = 0;
    return true;
  }
  const int wanted = std::max(n, 2);
  const int capacity = queue->capacity;
  // Keeps the array while it is large enough and less than twice the need: 3 entries stay in a
  // capacity of 4, but a capacity of 8 is reduced to 4.
  if (capacity >= wanted && capacity < 2 * wanted) return true;
  int grown = wanted;
  // Going from 4 to 5 entries allocates 8; from an empty queue the need itself, at least 2, is
  // used.
  if (wanted > capacity && wanted < 2 * capacity) grown = 2 * capacity;
  if (wanted < capacity) grown = std::max(wanted, capacity / 2);
  // Count and capacity are 16-bit fields. A size beyond them, like a failed allocation, returns
  // false with the old array untouched.
  if (grown > 0xFFFF) return false;
  auto* entries = new (std::nothrow) RecalcEntry[static_cast<size_t>(grown)]();
  if (entries == nullptr) return false;
  const int kept = std::min(static_cast<int>(queue->count), grown);
  if (queue->entries != nullptr) std::copy(queue->entries, queue->entries + kept, entries);
  delete[] queue->entries;
  queue->entries = entries;
  queue->capacity = static_cast<uint16_t>(grown);
  queue->count = static_cast<uint16_t>(kept);
  return true;
}

uint16_t AddRecalcEntry(RecalcQueue* queue, int16_t table, int32_t cell, uint16_t level) {
  if (queue == nullptr) return 0;
  for (int i = 0; i < queue->count; ++i) {
    RecalcEntry& e = queue->entries[i];
    // The level is part of the match, so the same cell at another level becomes a separate entry.
    if (e.table == table && e.cell == cell && e.level == level) {
      ++e.references;
      return e.id;
    }
  }
  if (queue->count == 0xFFFF || !ResizeRecalcQueue(queue, queue->count + 1)) return 0;
  // The lowest id not in use, and the place that keeps the array sorted by id.
  uint16_t id = 1;
  // Sorted ids make the first mismatch the gap: with 1, 2 and 4 in use, place stops at 2 and the
  // new id is 3.
  int place = 0;
  while (place < queue->count && queue->entries[place].id == id) {
    ++id;
    ++place;
  }
  // Moves the tail up by one, copying from the end because source and target overlap.
  std::copy_backward(queue->entries + place, queue->entries + queue->count, queue->entries + queue->count + 1);
  queue->entries[place] = RecalcEntry{id, 1, table, cell, level};
  ++queue->count;
  return id;
}

int QueueDependents(CEditorInstance* instance, CTextBlock* block, int16_t table, int32_t cell, int32_t key,
                    uint16_t level) {
  std::vector<int32_t> chain;
  return QueueDependentsOn(instance, block, table, cell, key, level, &chain);
}

// Entries name a cell by the table's first part and its number in the whole table, not by block
// and index, so they are looked up afresh when the queue runs.
void QueueCellAtLevel(CEditorInstance* instance, CTextBlock* block, int index, uint16_t level) {
  if ((instance->style_options & kStyleRecalcRunning) != 0) return;
  CTextBlock* first_block = nullptr;
  int16_t first_handle = 0;
  const int32_t number = GetTableCellNumber(block, index, &first_block, &first_handle);
  (void)AddRecalcEntry(GetRecalcQueue(instance), first_handle, number, level);
}

void QueueCellRecalc(CEditorInstance* instance, CTextBlock* block, int offset, bool remember) {
  // Text written by the running recalculation comes back without queueing anything.
  if ((instance->style_options & kStyleRecalcRunning) != 0 || block == nullptr || block->cell_count() == 0) return;
  const int index = GetCellAtPos(offset, block);
  if (index == 0) return;
  const CellRecord& c = block->cells[static_cast<uint32_t>(index - 1)];
  if (c.formula == nullptr && c.number_format == nullptr && c.dependents == nullptr) return;
  RecalcQueue* queue = GetRecalcQueue(instance);
  if (queue == nullptr) return;
  CTextBlock* first_block = nullptr;
  int16_t first_handle = 0;
  const int32_t number = GetTableCellNumber(block, index, &first_block, &first_handle);
  // The changed cell itself needs evaluation only if it has a formula or a number format.
  if (c.formula != nullptr || c.number_format != nullptr) (void)AddRecalcEntry(queue, first_handle, number, 1);
  // Each direct dependent goes in at level 1 and is the key of its own walk from level 2. If B
  // reads A and C reads B, a change in A queues B at 1 and C at 2.
  if (c.dependents != nullptr) {
    std::vector<int32_t> listed;
    for (const int32_t* d = c.dependents; *d != 0; ++d) listed.push_back(*d);
    for (const int32_t d : listed) {
      (void)AddRecalcEntry(queue, first_handle, d, 1);
      (void)QueueDependents(instance, first_block, first_handle, d, d, 2);
    }
  }
  const CellRecord& after = block->cells[static_cast<uint32_t>(index - 1)];
  // Only the first plain cell is remembered; it holds the queue back until MayRunAfter lets it go.
  if (after.formula == nullptr && remember && queue->remembered_cell == 0) {
    queue->remembered_cell = DocumentCellNumber(instance, block, index);
  }
}

void RunPendingRecalc(HWND window, CEditorInstance* instance, WPARAM wparam, UINT message) {
  RecalcQueue* queue = QueueOf(instance);
  if (queue == nullptr || queue->count == 0) return;
  if ((instance->state_bits & kStateFlushRunning) != 0 || (instance->style_options & kStyleRecalcRunning) != 0) return;
  if (!MayRunAfter(instance, *queue, message, wparam)) return;
  // Remembers which of the two flags were already set, so that the end of the run does not clear a
  // caller's setting.
  const uint32_t kept = instance->style_options & (kStyleNotificationsOff | kStyleNoDisplay);
  instance->style_options |= kStyleRecalcRunning | kStyleNotificationsOff | kStyleNoDisplay;
  uint16_t top = 0;
  for (int i = 0; i < queue->count; ++i) top = std::max(top, queue->entries[i].level);
  // These starting values form an empty range; high is still -1 at the end if no text changed.
  int32_t low = INT32_MAX;
  int32_t high = -1;
  ErrorCode rc = kOk;
  // The first error ends both loops, and the entries not yet reached are dropped with the queue.
  for (uint16_t level = 0; level <= top && rc == kOk; ++level) {
    for (int i = 0; i < queue->count && rc == kOk; ++i) {
      const RecalcEntry entry = queue->entries[i];
      if (entry.level != level) continue;
      // Clearing comes before the QueuedHigher test, so a cell can be emptied here and computed
      // again at a later level.
      if (level == 0) {
        rc = ClearQueuedCell(instance, entry.table, entry.cell, &low, &high);
        continue;
      }
      if (QueuedHigher(*queue, entry)) continue;
      int16_t handle = entry.table;
      CTextBlock* block = FindTableBlock(instance, &handle, 0);
      if (block != nullptr) rc = EvaluateCellFormula(instance, block, entry.table, entry.cell, &low, &high);
    }
  }
  (void)ResizeRecalcQueue(queue, 0);
  // With the remembered cell forgotten, the next plain cell typed in can take its place.
  queue->remembered_cell = 0;
  // The flags are restored before the reformatting below, which would otherwise run with display
  // and notifications switched off by this function.
  instance->style_options = (instance->style_options & ~(kStyleNotificationsOff | kStyleNoDisplay | kStyleRecalcRunning)) | kept;
  if (high >= 0) {
    // Starts one position before the first change, but never below 0.
    const int32_t range[2] = {low > 0 ? low - 1 : 0, high};
    (void)ReformatAndDisplay(window, nullptr, range, instance, kReformatRange);
  }
  (void)RedrawControl(window, nullptr, instance);
}

}  // namespace qd
