// QDM_SAVE: the document, or the selection, as plain text or a native image, written at a
// file's position or handed back as a memory block.
#pragma once

#include "core/errors.h"
#include "qd34.h"

namespace qd {

struct CEditorInstance;

// The message after the request checks; fills the result and size fields.
[[nodiscard]] ErrorCode SaveDocument(HWND window, CEditorInstance* instance, LoadSaveRequest* request);

// The NativeSaveOptions of the request flags 0x10000 to 0x800000 applied to options.
uint32_t ApplyRequestOmissions(uint32_t options, uint32_t flags);

}  // namespace qd
