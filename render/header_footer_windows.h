// The header and footer windows as the message road reaches them.
//
// Least form: no header or footer window exists yet.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The header or footer window of a section (1-based) and kind bit; null when none.
HWND GetHeaderFooterWindow(HWND window, CEditorInstance* instance, uint16_t section, uint16_t kind_bit);
void BroadcastToHeaderFooters(HWND window, CEditorInstance* instance, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qd
