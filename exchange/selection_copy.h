// Copying the selection: CopySelectionToClipboard (WM_COPY and the copy half of WM_CUT) and
// the delayed renderings of what a copy only announced.
//
// A copy to the system clipboard places CF_UNICODETEXT at once and announces "QD32 Format"
// and "Rich Text Format" without data; both are made on request from the rendering image
// slot. A copy with the internal clipboard puts the native image into the process's slot
// and never touches the system clipboard.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// (error << 16) | 1 when something was copied, (error << 16) | 0 otherwise.
uint32_t CopySelectionToClipboard(HWND window, CEditorInstance* instance);

// WM_RENDERFORMAT: places the format made from the rendering image (not placed when it
// cannot be made).
void RenderClipboardFormat(HWND window, CEditorInstance* instance, UINT format);
// WM_RENDERALLFORMATS: both formats, then the image is freed.
void RenderAllClipboardFormats(HWND window, CEditorInstance* instance);
// A movable copy of exactly the block's bytes with the native image shrunk to its size first;
// null when no memory.
HGLOBAL ShrinkToSize(HGLOBAL block, size_t size);

}  // namespace qd
