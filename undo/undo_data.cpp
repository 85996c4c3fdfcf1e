// Nothing to attach to until undo records carry operation data.
#include "undo/undo_data.h"

namespace qd {

void AttachUndoData(HWND /*window*/, UINT /*message*/, WPARAM /*parameter*/, const void* /*record*/,
                    CEditorInstance* /*instance*/) {}

}  // namespace qd
