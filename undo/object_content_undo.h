// The undo record of editing an object's content in its own editor window (a text frame):
// message 1360 with the object id, opened when the editing starts and closed when it ends.
// Its inverse puts back the object's data as it was; its completion keeps the data as the
// editing left it, which the redo puts in again. Both replay as QDM_UNDOOBJECTDATA.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct UndoRecord;

inline constexpr UINT kMessageEditObjectContent = 1360;
// A host's word that an object's data is about to change (wParam the id, 0 the selected
// object): the record keeps the data as it is now.
inline constexpr UINT kMessageObjectDataChange = 2077;
inline constexpr ErrorCode kErrorNoObjectData = 14922;       // the object has no data to keep
inline constexpr ErrorCode kErrorObjectDataRefused = 14923;  // it refused to hand its data over

bool IsObjectContentUndoMessage(UINT message);
uint32_t CaptureObjectContentUndo(HWND window, WPARAM wparam, CEditorInstance* instance, UndoRecord* record,
                                  ErrorCode* error);
[[nodiscard]] ErrorCode CompleteObjectContentRecord(HWND window, CEditorInstance* instance, UndoRecord* record);
uint32_t CaptureObjectDataChange(HWND window, WPARAM wparam, CEditorInstance* instance, UndoRecord* record,
                                 ErrorCode* error);
void CompleteObjectDataChangeRecord(UndoRecord* record);
// The object's data in the record's lParam block: a text frame's document, the host's data of
// a chart, barcode or drawing, any other window's native image. Sets the replay, the id and
// the object's "changed" kind.
[[nodiscard]] ErrorCode CaptureObjectData(HWND window, CEditorInstance* instance, uint16_t id, UndoRecord* record);

}  // namespace qd
