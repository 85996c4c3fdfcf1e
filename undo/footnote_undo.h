// The undo records of footnotes. Inserting one (QDM_INSERTFOOTNOTE) keeps its text for the
// replay. One opening of the footnote editor (message 2343, wParam last << 16 | first) is
// opened with the texts of the page's footnotes as they were, which its inverse puts back,
// and completed with the edited texts, which its replay puts in again.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct UndoRecord;

bool IsFootnoteUndoMessage(UINT message);
uint32_t CaptureFootnoteUndo(UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                             UndoRecord* record, ErrorCode* error);
// lParam the edited texts' image, wParam its size in bytes.
[[nodiscard]] ErrorCode CompleteFootnoteRecord(WPARAM wparam, LPARAM lparam, UndoRecord* record);

}  // namespace qd
