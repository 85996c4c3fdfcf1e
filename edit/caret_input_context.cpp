#include "edit/caret_input_context.h"

namespace qd {

int PlaceImeWindows(HWND /*window*/, POINT /*point*/, int64_t /*size*/) { return 0; }

void SyncKeyboardLayout(HWND /*window*/, const CEditorInstance* /*instance*/) {}

}  // namespace qd
