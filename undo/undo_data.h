// AttachUndoData: a copy of an operation's data for the open undo record of the same
// message, replayed in place of the message (a dialog's chosen values, for example).
//
// Least form: the undo list does not keep operation data yet, so nothing is attached.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"

namespace qd {

void AttachUndoData(HWND window, UINT message, WPARAM parameter, const void* record, CEditorInstance* instance);

}  // namespace qd
