// The pieces the structure changes share: splitting the merges a change cuts through and
// deleting columns of one part or a whole table.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// Splits every merge that spans columns first..last of rows first_row..last_row of the part
// (horizontally); true when any was split. *status: the first failure.
bool SplitHorizontalMerges(CEditorInstance* instance, CTextBlock* block, int16_t handle, int first_row, int last_row,
                           int first_column, int last_column, ErrorCode* status);
// Splits the merges owned in rows first_row..last_row that reach below last_row.
bool SplitMergesLeavingRows(CEditorInstance* instance, CTextBlock* block, int16_t handle, int first_row, int last_row,
                            ErrorCode* status);
// Removes columns first..last from every row of the part, text and records.
[[nodiscard]] ErrorCode DeleteColumnsInPart(CEditorInstance* instance, CTextBlock* block, int16_t handle, int first,
                                            int last);
// Clears the table's whole range: (error << 16) | status of the deletion.
uint32_t DeleteWholeTable(HWND window, CEditorInstance* instance, CTextBlock* block, int16_t handle);

}  // namespace qd
