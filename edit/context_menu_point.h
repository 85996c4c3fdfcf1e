// ClassifyPointForMenu: what lies under a client point, as the context bits of the menus.
//
// Least form: only the selection bits are known yet (0x1 on a non-empty selection, 0x2 an
// empty selection or outside it); 0 when no text lies under the point. Header and footer
// zones, fields, tables and range fields at the caret come with the context menus.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr uint32_t kPointOnSelection = 0x1;
constexpr uint32_t kPointOutsideSelection = 0x2;

uint32_t ClassifyPointForMenu(HWND window, CEditorInstance* instance, HDC dc, POINT client, bool test_selection,
                              void* record);

}  // namespace qd
