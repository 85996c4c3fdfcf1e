// Keyboard translation ahead of the message road: the shortcut keys, the caret keys passed on
// with their modifiers, the typed-character buffer, the relayed host keys and the keyboard
// layout messages. TranslateKeyMessage itself is declared with the other window-procedure
// services (edit/input_services.h).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

// 1 when the key goes on as WM_KEYDOWN (*wparam becomes (modifiers << 16) | virtual key);
// 0 when it was consumed or is of no interest.
int TranslateShortcutKey(HWND window, WPARAM* wparam, LPARAM* lparam, uint16_t modifiers);

// A key that makes a character (or Shift itself), with no modifier but Shift, no shortcut
// row and no caret command: its key-down only hands on characters already buffered, and its
// key-down and key-up do nothing else.
bool IsPlainTypingKey(UINT key, uint16_t modifiers);

// Installs a 256-byte key state with only the key (down and toggled) and the modifier keys
// down; the thread's previous state goes to saved_state.
void SetSyntheticKeyboardState(UINT virtual_key, uint16_t modifiers, BYTE* new_state, BYTE* saved_state);

}  // namespace qd
