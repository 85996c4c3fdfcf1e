// The native-data load messages: QDM_LOADNATIVEFILE and QDM_LOADNATIVEMEMORY replace the
// document by a native image read from a file or from memory.
//
// A memory image must be the start of a global memory block (a fixed block, or a locked
// movable one): the block's size bounds every read, so an image that claims more than it
// holds ends with 16662 instead of a read outside it. Other memory is refused with 16662.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The message's answer (1, or the address past the image); errors are thrown.
LRESULT LoadNativeDocumentMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance);

}  // namespace qd
