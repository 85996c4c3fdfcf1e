// ClassifyPointForMenu: what lies under a client point, as the context bits of the menus
// (QDCTX_*), filling a ContextMenuRecord from its section number on when one is given.

#pragma once

#include <cstdint>

#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr uint32_t kPointOnSelection = QDCTX_ONSELECTION;
constexpr uint32_t kPointOutsideSelection = QDCTX_OUTSIDESELECTION;

uint32_t ClassifyPointForMenu(HWND window, CEditorInstance* instance, HDC dc, POINT client, bool test_selection,
                              ContextMenuRecord* record);

// The record's window kind: 1 the instance's top control window, 2 a text frame, 4 a header
// or footer window, 8 the footnote editor, 0 any other.
uint16_t ContextWindowKind(HWND window, const CEditorInstance* instance);

}  // namespace qd
