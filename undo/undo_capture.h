// The capture of a message when its undo record opens: the replay message, the kind, copies
// of the parameters the replay needs, and for some families the positions that bound the
// snapshot or an inverse record.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct UndoRecord;

// What BeginUndoRecord does with a message before anything is captured.
enum class UndoGate { kCapture, kClear, kDestroy };
UndoGate GetUndoGate(UINT message, LPARAM lparam);

// Fills the zeroed record; answers the recording flags (0 when the message is not recorded).
// *error gets a capture failure, after which the list is cleared.
uint32_t CaptureUndoData(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                         UndoRecord* record, ErrorCode* error);

// Caret = start, anchor = end of section n (0 the whole document, -1 leaves them); 0 when
// there is no such section.
int GetSectionUndoRange(const CEditorInstance* instance, int section, UndoRecord* record);

}  // namespace qd
