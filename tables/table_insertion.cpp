#include "tables/table_insertion.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/editor_instance.h"
#include "core/wide_text.h"
#include "edit/edit_positions.h"
#include "edit/selection_positions.h"
#include "edit/selection_ends.h"
#include "fields/typing_field_services.h"
#include "layout/layout_requests.h"
#include "format/section_geometry.h"
#include "qd34.h"
#include "store/block_split.h"
#include "store/insert_delete.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/cell_format.h"
#include "tables/cell_layout.h"
#include "tables/table_dialog_openers.h"
#include "tables/table_store.h"
#include "undo/undo_data.h"

namespace qd {
namespace {

constexpr uint32_t kMaxCells = 65536;
constexpr uint32_t kInsertFlags = 0x18000000;
constexpr ErrorCode kTooLarge = QDERR_TABLE_TOO_LARGE;
constexpr ErrorCode kNoTextMemory = QDERR_TABLE_TEXT_NOMEM;

struct Request {
  uint32_t rows = 0, columns = 0;
  CTextBlock* block = nullptr;
  uint16_t offset = 0;
  CellDescription description{};
  bool has_description = false;
  WCHAR* name = nullptr;  // owned until the part takes it
  bool joined = false;
};

WCHAR* CopyName(const WCHAR* name) {
  if (name == nullptr) return nullptr;
  const size_t n = static_cast<size_t>(GetWideTextLength(name));
  auto* copy = new (std::nothrow) WCHAR[n + 1];
  if (copy != nullptr) std::memcpy(copy, name, sizeof(WCHAR) * (n + 1));
  return copy;
}

// Reads the request; false when the mode or the record asks for nothing.
bool ReadRequest(const CEditorInstance* instance, uint32_t mode, LPARAM lparam, Request* r) {
  r->block = instance->caret.block;
  r->offset = instance->caret.offset;
  if (mode == 0) {
    r->rows = static_cast<uint32_t>(lparam) & 0xFFFF;
    r->columns = (static_cast<uint32_t>(lparam) >> 16) & 0xFFFF;
    return true;
  }
  const auto* params = reinterpret_cast<const QDINSERTTABLEPARAMS*>(lparam);
  if (params == nullptr) return false;
  r->rows = params->rows;
  r->columns = params->columns;
  if (params->position != -1) {
    r->block = FindBlockAtPos(instance, params->position, &r->offset);
    if (r->block == nullptr) return false;
  }
  if (mode == 3) {
    if (r->rows == 0 || r->columns == 0) return false;
    std::memcpy(&r->description, params->cell_description, sizeof(CellDescription));
    r->has_description = true;
    r->name = CopyName(params->name);
  }
  return true;
}

// The width a table may take at the insertion point: a cell's text width inside a cell,
// else the text column's width; *largest (when asked) what its columns may reach: the
// cell's text width, else the column band's right limit.
ErrorCode AvailableWidth(const CEditorInstance* instance, const Request& r, int32_t* width, int32_t* largest) {
  CellLayoutInfo cell{};
  ErrorCode error = kOk;
  if (GetCellLayoutInfo(r.block, r.offset, &cell, &error) != 0) {
    *width = cell.text_width;
    if (largest != nullptr) *largest = cell.text_width;
    return error;
  }
  SectionGeometry g{};
  const ErrorCode rc = GetSectionGeometry(instance, r.block, r.offset, 0, kGeometryHorizontal,
                                          LineOfOffset(r.block, r.offset), 0, &g);
  *width = g.column_right - g.column_left;
  if (largest != nullptr) *largest = g.band_right - g.column_left;
  return rc;
}

// Gives back what a failed insertion made after the part was added.
void RemoveFailedTable(CEditorInstance* instance, CTextBlock* block, int16_t handle, int end, int length) {
  if (length > 0) (void)InsertDeleteText(instance, block, end, -length, nullptr, true, 0);
  for (int i = block->cell_count(); i >= 1; --i) {
    if (block->cells[static_cast<uint32_t>(i - 1)].table_handle == handle) (void)DeleteCellRecords(block, i, i);
  }
  (void)ReleaseTableRecord(handle, true);
}

// A top-level table too long for one block goes in a few hundred rows at a time, each piece
// joining the part before it and the block split between rows after it: no block ever
// holds more than the size policy allows (nor 65535 paragraph marks, which a 16-bit count of
// paragraph entries cannot hold). A nested table cannot be split from its cell and goes in
// whole, refused by the text store when it does not fit.
ErrorCode InsertInChunks(HWND window, CEditorInstance* instance, int16_t handle, Request* r, const TableInfo& info) {
  const uint32_t cells = r->rows * r->columns;
  const bool nested = GetCellAtPos(r->offset, r->block) != 0;
  if (nested || r->block->length + cells < kSplitAboveLength) {
    return InsertTableText(window, instance, handle, r->block, r->offset, r->description, info, &r->joined);
  }
  const uint32_t chunk_rows = std::max<uint32_t>(1, (kSplitAboveLength / 2) / r->columns);
  CTextBlock* block = r->block;
  int offset = r->offset;
  CellDescription description = r->description;
  TableInfo part = info;
  for (uint32_t row = 0; row < r->rows; row += chunk_rows) {
    part.rows = static_cast<uint16_t>(std::min(chunk_rows, r->rows - row));
    int16_t piece = handle;
    if (row == 0) {
      (void)SetTableRecord(handle, part);
    } else {
      part.name = nullptr;
      const uint32_t added = AddTableRecord(part);
      if (added > 0xFFFF) return static_cast<ErrorCode>(added >> 16);
      piece = static_cast<int16_t>(added);
      description.format.row_options =
          static_cast<uint8_t>((description.format.row_options & ~kRowHeader) | kRowNoHeader);
    }
    const int before = block->length;
    bool joined = false;
    const ErrorCode rc = InsertTableText(window, instance, piece, block, offset, description, part, &joined);
    if (rc != kOk) {
      if (row != 0 && FindTableHandle(0, piece) != 0) (void)ReleaseTableRecord(piece, true);
      return rc;
    }
    if (row == 0) r->joined = joined;
    offset += block->length - before;
    while (NeedsSplit(block) && SplitTextBlock(instance, block) == kOk) {
      instance->layout_request_bits |= kRequestIntoNextBlock;
      if (offset <= block->length) break;
      offset -= block->length;
      block = block->next;
    }
  }
  return kOk;
}

// The dialog's choice as the record the undo list replays: QDM_INSERTTABLE in mode 3 at the
// insertion point.
void AttachDialogInsertion(HWND window, CEditorInstance* instance, const Request& r) {
  SelectionPositions positions{};
  GetSelectionPositions(instance, &positions);
  QDINSERTTABLEPARAMS params{};
  params.tag = 3405;
  params.position = positions.caret;
  params.rows = static_cast<WORD>(r.rows);
  params.columns = static_cast<WORD>(r.columns);
  static_assert(sizeof(params.cell_description) == sizeof(r.description));
  std::memcpy(params.cell_description, &r.description, sizeof(r.description));
  params.name = r.name;
  AttachUndoData(window, QDM_INSERTTABLEDIALOG, 3, &params, instance);
}

}  // namespace

void InitDefaultCellDescription(CellDescription* description) {
  *description = CellDescription{};
  description->format.margins[kLeft] = 36;
  description->format.margins[kRight] = 36;
  description->format.background = kColorShowThrough;
  for (int i = 0; i < 4; ++i) description->format.border_colors[i] = kColorAutomatic;
  description->format.row_options = kRowMayBreak | kRowNoHeader;
}

ErrorCode InsertTableText(HWND window, CEditorInstance* instance, int16_t handle, CTextBlock* block, int offset,
                          const CellDescription& description, const TableInfo& info, bool* joined) {
  *joined = false;
  const int n = int{info.rows} * info.columns;
  const int extra = offset > 0 && block->chars()[offset - 1] != 10 ? 1 : 0;
  std::vector<WCHAR> text;
  try {
    text.assign(static_cast<size_t>(n + extra), WCHAR{10});
  } catch (const std::bad_alloc&) {
    return kNoTextMemory;
  }
  const int length = n + extra;
  ErrorCode rc = InsertDeleteText(instance, block, offset, length, text.data(), true, kInsertFlags);
  if (rc != kOk) return rc;
  if (instance->caret.block == block && instance->caret.offset == offset) {
    instance->caret.offset = static_cast<uint16_t>(offset + length);
    if (instance->anchor.block == block) instance->anchor.offset = instance->caret.offset;
  }
  const int start = offset + extra + 1;  // the first end mark, 1-based
  CellDescription cell = description;
  int place = 0;
  int32_t parent_x = 0;  // what relative x values gain inside an enclosing cell
  for (int row = 0; row < info.rows && rc == kOk; ++row) {
    if (row == 1) cell.format.row_options = static_cast<uint8_t>((cell.format.row_options & ~kRowHeader) | kRowNoHeader);
    cell.x = 0;
    for (int column = 0; column < info.columns && rc == kOk; ++column) {
      const int position = start + row * info.columns + column;
      CellDescription placed = cell;
      placed.x = cell.x + parent_x;
      // The first cell finds its place and its parent; the others follow it directly.
      const bool first = place == 0;
      rc = InsertCellRecord(block, position, position, 0, handle, placed, 65535, first, nullptr, nullptr, nullptr,
                            &place);
      if (rc == kOk && first) parent_x = block->cells[static_cast<uint32_t>(place - 1)].x - cell.x;
      ++place;
      cell.x += cell.width;
    }
  }
  if (rc != kOk) {
    RemoveFailedTable(instance, block, handle, offset + length, length);
    return rc;
  }
  // Records that began at the insertion point without enclosing it now follow the table.
  const int end = start + n - 1;
  for (int i = place; i <= block->cell_count(); ++i) {
    CellRecord& c = block->cells[static_cast<uint32_t>(i - 1)];
    if (c.first >= start && c.first <= end) c.first = static_cast<uint16_t>(end + 1);
  }
  *joined = MergeTableParts(window, block);
  return kOk;
}

uint32_t InsertTable(HWND window, CEditorInstance* instance, uint32_t mode, LPARAM lparam, LRESULT* hosted_result) {
  if (mode == 1 || !IsSelectionEmpty(instance)) return 0;
  Request r;
  if (!ReadRequest(instance, mode, lparam, &r)) return 0;
  int32_t available = 0;
  int32_t largest = 0;
  ErrorCode rc = AvailableWidth(instance, r, &available, &largest);
  if (rc != kOk) {
    delete[] r.name;
    return uint32_t{rc} << 16;
  }
  if (!r.has_description) {
    InitDefaultCellDescription(&r.description);
    int32_t width = 0;
    bool asked_dialog = false;
    if (r.rows == 0 || r.columns == 0) {
      asked_dialog = true;
      TableSizeChoice choice{};
      const TableSizeAnswer asked =
          AskTableSize(window, instance, available, largest, hosted_result != nullptr, &choice, hosted_result);
      if (asked != TableSizeAnswer::kChosen) return 0;  // cancelled, or the hosted dialog inserts it
      r.rows = choice.rows;
      r.columns = choice.columns;
      r.name = choice.name;
      width = choice.width;
      r.description.format.row_options = choice.row_options;
    }
    r.description.width = width != 0 ? width : available / static_cast<int32_t>(r.columns);
    if (asked_dialog) AttachDialogInsertion(window, instance, r);
  }
  if (r.rows * r.columns >= kMaxCells) {
    delete[] r.name;
    return uint32_t{kTooLarge} << 16;
  }
  if (!IsFieldEditableAt(instance)) {
    delete[] r.name;
    BeepForRefusal(instance);
    return 0;
  }
  TableInfo info{static_cast<uint16_t>(r.rows), static_cast<uint16_t>(r.columns), 0, kTableNew | kTableQuiet, r.name};
  const uint32_t added = AddTableRecord(info);
  if (added > 0xFFFF) {
    delete[] r.name;
    return added & 0xFFFF0000u;
  }
  const auto handle = static_cast<int16_t>(added);
  rc = InsertInChunks(window, instance, handle, &r, info);
  if (rc != kOk) {
    // The text store may have refused the text: the part must not outlive the insertion.
    if (FindTableHandle(0, handle) != 0) (void)ReleaseTableRecord(handle, true);
    return uint32_t{rc} << 16;
  }
  return r.joined ? 1 : PublicHandle(handle);
}

}  // namespace qd
