// The completion of a paste's undo record (WM_PASTE, QDM_PASTEFORMAT, inserting loads): once
// the paste ran, the record learns what it inserted, so that redo replaces the record's
// selection by exactly that.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct UndoList;
struct UndoRecord;

namespace undo_error {
inline constexpr ErrorCode kNoObject = 14921;  // QDERR_UNDO_NOOBJECT
}  // namespace undo_error

// The record's lParam value holds the inserted count (or the new object's id). Text: with
// nothing inserted the record goes when it selected nothing, else it becomes a deletion
// (WM_CLEAR, kind 2); otherwise its held block is the inserted range as a native image and
// the replay QDM_UNDOREPLACETEXT. *remove is set when the record is to be dropped.
[[nodiscard]] ErrorCode CompletePasteRecord(HWND window, CEditorInstance* instance, UndoRecord* record,
                                            uint16_t paste_code, bool* remove);

}  // namespace qd
