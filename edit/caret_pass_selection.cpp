// Least form of the snapping of a selection to table cells; the band update lives with the
// selection highlight.
#include "edit/caret_pass_selection.h"

namespace qd {

int SnapSelectionToCells(CEditorInstance* /*instance*/) { return 0; }

}  // namespace qd
