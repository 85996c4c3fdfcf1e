// What a layout pass tells the host about the caret, and what it leaves in the instance for
// the caret: the caret notices (paragraph, page, style, section, moved, can-copy), the caret
// point and metrics, the field at the caret, and the system caret itself.
//
// The stored caret paragraph, page and section (last_caret) and the instance's caret and
// anchor points describe the previous pass until these functions replace them.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

void QueueCaretNotifications(CEditorInstance* instance, bool caret_before_anchor);
// Stores the point and metrics (not for the paint-only and export reasons), follows the
// field at the caret, scrolls on request, and shows the caret where editing is allowed.
void UpdateCaretAfterLayout(HWND window, HDC dc, int32_t reason, CEditorInstance* instance, POINT caret,
                            const int32_t metrics[2]);

}  // namespace qd
