// The text-field rules of Backspace and Delete: the characters of a field whose runs carry
// field flag 2 may not be deleted, and an empty field run of its own with flag 1 or 2 (a
// field's placeholder position) may not be deleted into.
#pragma once

#include <cstdint>

namespace qd {

struct CTextBlock;

constexpr uint8_t kFieldFlagKeepsPlace = 0x1;
constexpr uint8_t kFieldFlagNotDeletable = 0x2;

// Whether the character before the 0-based offset may go (Backspace).
bool FieldRunsAllowBackward(const CTextBlock* block, int offset);
// Whether the character at the 0-based offset may go (Delete).
bool FieldRunsAllowForward(const CTextBlock* block, int offset);

}  // namespace qd
