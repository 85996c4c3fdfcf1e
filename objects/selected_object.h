// The selected object of an editor window: selecting, deselecting, leaving object-selection
// mode, Tab to the next object, and the repaint notice for hosts that draw the editor.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Sent to the selected object window before and after the view moves: it hides and then
// restores its tracking frame.
constexpr UINT kMessageToggleTrackFrame = 2134;
// Shows (wParam 1) or hides (0) an object window's selection frame.
constexpr UINT kMessageObjectSelect = 2058;

// The selected object window while an object of this editor tracks the mouse; else that of
// the active header or footer while one of its objects tracks; else null.
HWND GetSelectedObjectWindow(const CEditorInstance* instance);

// Makes the object the selected one: an activated object and an active text frame end, the
// caret waits at the object's anchor, the previous selection goes; then QDN_OBJECTSELECTED,
// QDN_CANCOPYCHANGED (the selection changed) and QDN_CANPASTECHANGED.
void SelectObject(HWND editor, CEditorInstance* instance, HDC dc, uint16_t id);
// Removes the selection of the selected object (QDN_OBJECTDESELECTED).
void DeselectObject(HWND editor, CEditorInstance* instance, HDC dc);
// Leaves object-selection mode: the caret comes back, a selected object is deselected.
void EndObjectSelection(HWND editor, CEditorInstance* instance, HDC dc);

// The object window's rectangle goes to the host's pending repaint area when the host draws
// a hidden editor or asked for every repaint.
void GiveObjectRepaintNotice(HWND editor, CEditorInstance* instance, HWND object);

}  // namespace qd
