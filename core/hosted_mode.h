// Hosted mode as the message road needs it: HostMode and TopControlWindow, the focus (system
// focus in modes 0 and 1, emulated focus recorded in the top control's instance in modes 2
// to 4) and the offer of input to the top control window.
//
// Capture: style bit 0x8000000 of the window and the one process-wide capture window say who
// holds the mouse; in mode 4 the owner takes the real capture, in modes 2 and 3 nobody does.
// Relayed host input (2062 to 2072, 2125 to 2127) becomes ordinary input of the right window.
#pragma once

#include "core/editor_instance.h"

namespace qd {

inline constexpr UINT kQdmSetHostMode = 1348;

// Sets HostMode and makes the window its own TopControlWindow; answers 1.
LRESULT SetHostMode(HWND window, WPARAM mode);
bool UsesEmulatedFocus(uint16_t host_mode);
// Modes 2 to 4: the emulated focus window of the top control; otherwise the system focus.
HWND GetFocusedWindow(const CEditorInstance* instance);
// instance may be null: the window's own is read.
bool IsFocusedWindow(HWND window, const CEditorInstance* instance);
// Modes 2 to 4 move the emulated focus; otherwise SetFocus.
void SetControlFocus(HWND window, const CEditorInstance* instance);
// Records the new window in the top control's instance and tells the old and the new one.
void SetEmulatedFocus(HWND window, const CEditorInstance* instance);

constexpr uint32_t kStyleMouseCaptured = 0x8000000;

// Modes 2 and 3 take no capture (answers 0 and 1); mode 4 asks the owner; else SetCapture.
LRESULT SetControlCapture(HWND window, CEditorInstance* instance);
void ReleaseControlCapture(HWND window, CEditorInstance* instance);
bool HasMouseCapture(const CEditorInstance* instance);
// The process-wide capture window, null when none.
HWND GetControlCaptureWindow();
// An object window that tracks the mouse through its parent holds the process-wide capture
// from its QDON_CAPTUREMOUSE to its QDON_RELEASEMOUSE; releasing forgets only that window.
void SetObjectCaptureWindow(HWND object);
void ReleaseObjectCaptureWindow(HWND object);
// 1 when the window is the control or one of its descendants (and not a pop-up editor).
bool IsControlOrChild(HWND control, HWND window);
// Sends a relayed mouse message to the window under the point; 1 when handled.
int RouteHostMouseMessage(HWND window, UINT message, WPARAM wparam, POINT point, LRESULT* result);

// Whether the window procedure offers this message to the top control first.
bool IsOfferedInput(UINT message);
// Nonzero when the top control swallowed the input (QDM_PREVIEWINPUT).
LRESULT ForwardInputToHost(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Messages 2062 to 2072 and 2125 to 2127; 1 when handled (*result is the answer).
int HandleForwardedInput(HWND window, UINT* message, WPARAM* wparam, LPARAM* lparam, LRESULT* result);
bool IsRelayedInput(UINT message);

// WM_GETOBJECT of a nested window in mode 1.
LRESULT HandleGetObject(HWND window, WPARAM wparam, LPARAM lparam);

}  // namespace qd
