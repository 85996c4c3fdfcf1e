#include "render/header_footer_windows.h"

namespace qd {

HWND GetHeaderFooterWindow(HWND, CEditorInstance*, uint16_t, uint16_t) { return nullptr; }

void BroadcastToHeaderFooters(HWND, CEditorInstance*, UINT, WPARAM, LPARAM) {}

}  // namespace qd
