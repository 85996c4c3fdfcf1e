// Form fields as the user fills them in: the field step of the caret update, Tab and Space,
// the change marks of typed-in fields and the notices they give when the user leaves them.
//
// A drop-down, text or date field the user changed carries the changed state in its data
// entry (and the instance the pending bit 0x2000000) until the caret leaves it; leaving makes
// the flush due (0x8000000), and after the outermost message the flush queues one notice per
// changed field (0x4000000 while it runs), then clears all three bits.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// After the caret update found another current field: the left and entered notices, the
// pop-up of the old field closed and the one of the new field opened.
void OnCurrentFieldChanged(HWND window, HDC dc, CEditorInstance* instance, uint16_t old_id, uint8_t old_type);
// Marks a drop-down, text or date field changed; false when nothing was marked.
bool MarkFormFieldChanged(CEditorInstance* instance, uint16_t field_id, uint8_t type);
// The notices of the changed form fields, when the flush is due.
void FlushFormFieldNotices(HWND window, CEditorInstance* instance);

}  // namespace qd
