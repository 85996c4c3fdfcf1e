// RemoveSelectionForInsert: the selection taken out before data goes in at the caret.
//
// Least form for the insertions of loads and transfers: a read-only control refuses (with
// a beep unless the no-beep bit is set); otherwise the selected characters go, over several
// blocks too (the blocks between go whole and the two ends join), and caret and anchor
// meet where the text was cut. Cell selections and field rules belong to the editing code.
// Results: 0 refused, 1 nothing selected, 2 deleted; an error sits in the high word.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

uint32_t RemoveSelectionForInsert(HWND window, CEditorInstance* instance, uint32_t flags);
// The number of selected characters.
int32_t SelectedLength(const CEditorInstance* instance);
// Sounds the refusal beep unless the control has the no-beep bit.
void BeepUnlessQuiet(const CEditorInstance* instance);

}  // namespace qd
