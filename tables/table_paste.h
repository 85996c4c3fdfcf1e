// Making room at the caret before native data holding a table is pasted into a cell: the
// pasted table must fit the text width of the cell it lands in, so a table too wide for the
// caret's cell is split before the row of the enclosing cell that can take it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qd {

struct CEditorInstance;

constexpr uint32_t kPasteInPlace = 0x20000;
constexpr uint32_t kPasteAfterSplit = 0x80000;

// kPasteInPlace, kPasteAfterSplit, or 0 when the caret is not in a cell.
uint32_t PrepareTablePaste(CEditorInstance* instance, const uint8_t* piece, size_t size);
// The same for a table of the given width.
uint32_t PrepareTablePasteForWidth(CEditorInstance* instance, int32_t needed);

}  // namespace qd
