// What the laid-out lines say about tables: the table bits and the first and last lines of a
// line's cell, row and table (QDM_GETLINETABLEINFO), and the tops of a table's rows
// (QDM_GETTABLEROWPOSITIONS).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// 1 when the 0-based document line exists (the record filled as its request bits ask), else 0.
LRESULT GetLineTableInfo(const CEditorInstance* instance, int32_t line, LPARAM record);
// A movable block: rows over all parts, the first part's public handle, each row's top and
// the last row's bottom; 0 unless the selection lies in cells.
LRESULT GetTableRowPositions(const CEditorInstance* instance, int page_column);

}  // namespace qd
