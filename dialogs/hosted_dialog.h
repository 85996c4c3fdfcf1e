// Hosted dialogs: the protocol by which a host that draws everything itself operates a
// built-in dialog that lives off-screen. The host relays keys, characters, mouse buttons,
// moves, the wheel and focus requests to the dialog window as private messages, asks for its
// picture as SVG (QDM_GETVIEWSVG) or into a device context (WM_PRINT), and learns the caret
// and cursor to draw. Every built-in dialog procedure and page passes these messages here and
// calls the handler with WM_DESTROY from its own destroy handling.
#pragma once

#include <cstdint>

#include "qdwin/windows.h"

namespace qd {

inline constexpr UINT kHostKeyDown = 2062;
inline constexpr UINT kHostChar = 2063;
inline constexpr UINT kHostHitTest = 2064;
inline constexpr UINT kHostCaretState = 2065;
inline constexpr UINT kHostButtonUp = 2066;
inline constexpr UINT kHostButtonDown = 2067;
inline constexpr UINT kHostMouseMove = 2068;
inline constexpr UINT kHostFocus = 2071;
inline constexpr UINT kHostKeyUp = 2072;
inline constexpr UINT kHostShowMessage = 2073;
inline constexpr UINT kHostNestedDialog = 2124;
inline constexpr UINT kHostMouseWheel = 2127;
inline constexpr UINT kHostViewSvg = 2143;
// What the paragraph pages report of every WM_COMMAND to the tabbed host (the number is
// also the editor window's QDM_MENUCOMMAND; the target window tells them apart).
inline constexpr UINT kPageCommandReport = 2042;

// The modifier word of relayed keys.
inline constexpr UINT kHostAlt = 0x800;
inline constexpr UINT kHostShift = 4;
inline constexpr UINT kHostCtrl = 8;

#pragma pack(push, 1)
// The caret-state record of message 2065.
struct HostCaretState {
  uint16_t host;
  int32_t x;
  int32_t y;
  uint32_t focused;
  uint32_t visible;
  uint32_t width;
  uint32_t height;
  uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(HostCaretState) == 30);

// WM_PRINT, 2062 to 2068, 2071, 2072, 2127 and 2143.
bool IsHostedDialogMessage(UINT message);
// The message's answer (a dialog procedure puts it into DWLP_MSGRESULT). `resolution` is the
// record's (0: the window's, else 96). WM_DESTROY runs the destroy step.
LRESULT HandleHostedDialogMessage(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, UINT resolution);
// The picture resolution: the record's, the window's, else 96.
UINT PictureResolution(HWND dialog, UINT resolution);
// For a dialog procedure: handles the message when it is one of the hosted messages and
// stores the answer; true when handled.
bool PassHostedDialogMessage(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, UINT resolution,
                             INT_PTR* handled);
// What every page of a tabbed text-format dialog answers alike: the picture messages of a
// hosted page (only with its record, at the record's resolution), the window colour as the
// background of the page and its buttons and texts, and the destroy step. True when answered.
bool AnswerCommonPageMessage(HWND page, UINT message, WPARAM wparam, LPARAM lparam, bool has_record,
                             UINT resolution, INT_PTR* answer);

}  // namespace qd
