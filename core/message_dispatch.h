// DispatchControlMessage: hands each message to the handler family that owns it, with the
// conditions the switch applies first (painting, input gates, command senders, dialogs).
#pragma once

#include "core/editor_instance.h"

namespace qd {

LRESULT DispatchControlMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance);

}  // namespace qd
