// The comment pop-up on an exported view of the window it belongs to: its rounded frame and
// its content, where it meets the exported area.
#pragma once

#include <cstdint>

#include "qdwin/types.h"
#include "render/output_context.h"

namespace qd {

struct CEditorInstance;
struct ExportImageOptions;

// area: the exported area in the view's twips; the instance's output device maps to the
// target. Nothing unless the open pop-up is a child of the window and meets the area.
void PaintPopupEditorFrame(HWND window, CEditorInstance* instance, OutputContext out, const RECT& area,
                           ExportImageOptions* options, uint32_t flags, uint32_t target);

}  // namespace qd
