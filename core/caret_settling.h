// Moving the caret to the end of the main text when a pass could not place it where it was
// (the caret lies among text that is not laid out or not shown).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Caret (and the anchor when the selection was collapsed) to the end of the shown main
// text: the last block's trailing entry names it. Gives the caret point (document twips)
// and the metrics of its line (caret top offset, caret height); false without a document.
bool MoveCaretToMainTextEnd(CEditorInstance* instance, POINT* point, int32_t metrics[2]);

}  // namespace qd
