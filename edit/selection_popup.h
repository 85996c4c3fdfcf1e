// The selection pop-up notice: after a mouse selection or on a context-menu request the host
// hears QDN_SELECTIONPOPUP with what lies under the point, and can read the point back.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The instance's option bits (behaviour_options2) that ask for the notice.
constexpr uint32_t kOptionPopupAfterMouseSelection = 0x8;
constexpr uint32_t kOptionPopupOnContextMenu = 0x10;

constexpr WORD kPopupAfterMouseSelection = 1;
constexpr WORD kPopupOnContextMenu = 2;

// source is the window the request came from: the editor itself or an active object's window.
void NotifySelectionPopup(HWND window, CEditorInstance* instance, HWND source, POINT client, WORD kind);

}  // namespace qd
