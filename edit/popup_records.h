// The process-wide records of the last context-menu request and the last selection pop-up:
// one for all editor windows, overwritten by the next request in any of them.
#pragma once

#include "qd34.h"

namespace qd {

ContextMenuRecord& LastContextMenu();
SelectionPopupRecord& LastSelectionPopup();

}  // namespace qd
