// Window helpers: point mapping, resolution-aware wrappers of system functions that only
// newer systems have, and the right-to-left extended styles of editor windows.
//
// The resolution-aware functions are looked up in "user32.dll" by name on every call; where
// the lookup fails, dpi is 0 or the function answers 0, the classic function answers instead.
#pragma once

#include "qdwin/types.h"

namespace qd {

// WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR.
inline constexpr DWORD kRtlExStyleBits = 0x7000;

// From the first window's client coordinates to the second's, through the screen; the last
// conversion's result (0 for no points).
BOOL MapPointsBetweenWindows(HWND from, HWND to, POINT* points, int count);
// GetDpiForWindow when the system has it, else 0.
UINT GetWindowDpi(HWND window);
int GetSystemMetricDpiAware(int index, UINT dpi);
BOOL AdjustWindowRectDpiAware(RECT* rect, DWORD style, BOOL has_menu, DWORD ex_style, UINT dpi);
BOOL SystemParametersInfoDpiAware(UINT action, UINT parameter, void* data, UINT flags, UINT dpi);

// The window's bits of kRtlExStyleBits.
DWORD GetRtlExStyleBits(HWND window);
// When the owner reads or lays out right to left, the dialog is mirrored instead of using
// the right-to-left reading bits.
void MirrorWindowLikeOwner(HWND dialog, HWND owner);
// Replaces a mirrored layout by right-to-left reading, so that the window is never mirrored.
void ConvertRtlLayoutToRtlReading(HWND window);

}  // namespace qd
