// The keyboard state: per virtual key 0x80 while down and 0x01 toggled (flipped on every
// press, as Caps Lock uses it). Two copies, as on Windows: the asynchronous state changes
// when input happens (GetAsyncKeyState), the message state when the key or button message
// is taken from the queue (GetKeyState, GetKeyboardState, TranslateMessage), so a program
// reads the state that belongs to the message it is handling. Process-wide, like the one
// keyboard; each byte is atomic. The layout is a test-settable HKL (0x04090409 by default)
// and TranslateMessage maps keys through a US layout.
#pragma once

#include "qdwin/user.h"

namespace qdwin::user {

// The asynchronous state.
bool IsKeyDown(UINT vk);
// Updates the asynchronous key, its left/right generic partner (VK_SHIFT for VK_LSHIFT ...)
// and the toggle.
void SetKeyDown(UINT vk, bool down);
// A key or button message is being taken from the queue: the message state follows it.
void SyncKeyStateWith(const MSG& msg);
void ClearKeyboardState();
// The character a key gives with the message state, 0 for none (US layout).
WCHAR CharacterForKey(UINT vk);
// The same for a key state given as its parts.
WCHAR CharacterForKeyWith(UINT vk, bool shift, bool control, bool alt, bool caps);
// The scan code of a key in the US layout, 0 for unknown keys.
UINT ScanCodeForKey(UINT vk);
bool IsExtendedKey(UINT vk);
void SetCurrentLayout(HKL layout);
// While set, LoadKeyboardLayoutW fails as for a layout the system does not have.
void FailLayoutLoads(bool fail);
// Back to the one US layout, loads working.
void ResetLayouts();

}  // namespace qdwin::user
