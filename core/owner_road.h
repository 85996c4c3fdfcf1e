// Messages meant for the host wrapper: to the OwnerCallback when the host installed one,
// else to the TopControlWindow; a window without either answers 0.
#pragma once

#include "core/editor_instance.h"

namespace qd {

LRESULT NotifyOwner(const CEditorInstance* instance, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT NotifyOwnerOfWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qd
