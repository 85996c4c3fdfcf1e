// The column boundaries of a table row, read and set through 16-byte column entries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct SelectionRange;

#pragma pack(push, 1)
struct ColumnEntry {
  int32_t left;        // the cell's x
  int32_t right;       // x + width
  int32_t text_left;   // x + left frame + left margin
  int32_t text_right;  // x + width - right margin - right frame
};
#pragma pack(pop)
constexpr size_t kColumnEntrySize = sizeof(ColumnEntry);
static_assert(kColumnEntrySize == 16);

// The movable block of the caret's row: n, the caret's column, n entries; 0 outside cells.
LRESULT GetTableColumnLayout(const CEditorInstance* instance);
// Sets the edges of every row of n columns in the range (null: the selection): 2 when
// changed (QDN_TABLECHANGED queued), 0 when the entries do not meet or a cell's content would
// not fit, nothing changed then.
int SetTableColumns(CEditorInstance* instance, int n, const ColumnEntry* entries, const SelectionRange* range);
LRESULT SetTableColumnsMessage(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance);

}  // namespace qd
