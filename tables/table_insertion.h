// Inserting a new table: one cell-end mark (the paragraph mark) per cell, row after row, with
// one cell record per cell and one new table part.
//
// A new part starts flagged new and quiet: the next announcement clears both without asking
// the host, which learns of the table through QDN_TABLECREATED when it asked for it. A failed
// insertion leaves neither text, nor cells, nor a store entry behind.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct CellDescription;
struct TableInfo;

// mode 0: lParam rows | columns << 16 at the caret; 2: lParam an InsertTableParams; 3: the
// same with the cell description and the name. The new part's public handle, 1 when it was
// joined to an adjacent part, 0 when nothing was inserted, or the error in the high word.
// Without rows and columns the Insert Table dialog asks for them; given hosted_result it
// runs hosted, its window goes there and the dialog inserts the table itself.
uint32_t InsertTable(HWND window, CEditorInstance* instance, uint32_t mode, LPARAM lparam, LRESULT* hosted_result);
// Writes the table into the block at the 0-based offset; *joined when it merged with an
// adjacent part.
[[nodiscard]] ErrorCode InsertTableText(HWND window, CEditorInstance* instance, int16_t handle, CTextBlock* block,
                                        int offset, const CellDescription& description, const TableInfo& info,
                                        bool* joined);
// The description of the cells of a table made without one: no frames, 36-twip side margins.
void InitDefaultCellDescription(CellDescription* description);

}  // namespace qd
