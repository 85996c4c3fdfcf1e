// QDM_GETEDITAREA: which editing area of the control lies under a client point, or holds the
// caret: the main text (1), a text frame (2), a header or footer (3), a text frame inside a
// header, footer or frame (4), the footnote editing window (5); 0 when the area has no
// identity to report.
#pragma once

#include "core/editor_instance.h"

namespace qd {

// lParam an EditAreaRecord; its bytes 10 to 23 are cleared first.
LRESULT GetEditArea(HWND window, LPARAM lparam, CEditorInstance* instance);

}  // namespace qd
