// The typed-character buffer: characters of WM_CHAR messages collected while more key-downs
// wait in the queue, and handed on as one string of up to ten characters.
//
// The buffer is the window's own (the instance's typed_chars and typed_count), so typed text
// goes into the window it was typed into. What stays true: 0 <= typed_count <= 10; a window
// with a nonzero count receives its characters before any other message but a key message
// (FlushTypedCharacters), so a host command after typing never misses the last characters.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The Shift, Ctrl and Alt bits of the current key state.
uint16_t ReadModifiers();

// Classifies the character of *wparam and buffers it; 1 when the string is to be handed on
// now (*wparam the modifiers, *lparam the string, valid until the next delivery of the
// thread), 0 while characters stay buffered or nothing is left.
int BufferTypedCharacter(HWND window, WPARAM* wparam, LPARAM* lparam, uint16_t modifiers);

// Delivers the window's buffered characters as a WM_CHAR of the message road, if it holds any.
void FlushTypedCharacters(HWND window);

// Forgets the window's buffered characters (the window is going).
void DropTypedCharacters(HWND window);

// Whether a message of the window procedure waits for the typed characters to be delivered
// first: every message but the key messages and the window's creation and destruction.
bool FlushesTypedCharacters(UINT message);

}  // namespace qd
