// Drag and drop of an editor window: its DragState (present while style bit 0x400000,
// dropped data accepted, or 0x800000, the selection may be dragged, is set), the drag of the
// selection out of the window, the events a host forwards (QDM_DRAGENTER to QDM_DROP and
// QDDropTarget), and the hosted drag loop of the hosted display mode.
//
// A drag from the window moves through: a press on the selection starts timer 2 for the
// drag delay; the timer starts the drag (flag 2 set) and runs DoDragDrop, or in hosted
// display the hosted loop on timer 4 and mouse messages; its end clears flag 2.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/ole.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

inline constexpr uint32_t kStyleAcceptDrops = 0x400000;
inline constexpr uint32_t kStyleDragSelection = 0x800000;

bool IsHostedDisplay(const CEditorInstance* instance);
// Flag 2: a drag from this window runs.
bool IsOwnDragRunning(const CEditorInstance* instance);
// A hosted drag runs: its mouse messages and Escape go to HandleDragMessage.
bool IsHostedDragRunning(const CEditorInstance* instance);

// Creates or frees the DragState after the style bits changed; QDERR_OLE_INIT when OLE
// cannot be initialised (no state is made).
[[nodiscard]] ErrorCode UpdateDragRegistration(HWND window, CEditorInstance* instance);
// The window's destruction.
void ReleaseDragState(HWND window, CEditorInstance* instance);

// The cursor's hit test: whether a client point lies on a selection that may be dragged
// (dc in the layout mapping, or null); the area of a running hosted drag (13 no drop, 14
// copy, 15 move), 0 when none runs; and the may-start flag it clears and sets.
bool IsOverDraggableSelection(HWND window, CEditorInstance* instance, HDC dc, POINT client);
int HostedDragArea(const CEditorInstance* instance);
void ClearMayStartDrag(CEditorInstance* instance);
void MarkMayStartDrag(CEditorInstance* instance);
// A left-button press: starts the drag delay when it lies on the selection of a window whose
// selection may be dragged; true when it did (the press does nothing else).
bool BeginDragDelay(HWND window, CEditorInstance* instance, WPARAM keys, LPARAM point);
// A release before the delay ran out stops it; true when it did.
bool CancelDragDelay(HWND window, CEditorInstance* instance);
// Timer 2 ran out: the drag starts.
void StartDrag(HWND window, CEditorInstance* instance);

// QDM_DRAGENTER .. QDM_DROP (lParam a QDDRAGEVENT), and in a hosted drag WM_MOUSEMOVE,
// WM_LBUTTONUP, the ticks of timer 4 and QDM_HOSTKEYDOWN; the chosen effect for enter, over
// and drop, 0 otherwise.
int32_t HandleDragMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qd
