// ReformatAndDisplay: where every change to text, formatting or geometry ends. It lays out
// and/or paints as the reason says; failures are reported, not returned.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "layout/layout_requests.h"

namespace qd {

// For reason 4 the document y of the bottom of the printed band; otherwise no meaning.
int32_t ReformatAndDisplay(HWND window, HDC dc, const void* parameter, CEditorInstance* instance,
                           int32_t reason);

}  // namespace qd
