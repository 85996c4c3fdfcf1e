// Typing: a typed string put into the text at the caret (InsertTypedText), with the rules of
// the keyboard: Backspace and Ctrl+Backspace, the selection deleted first, overwrite mode,
// the maximum length, optional hyphens, separators in number cells, breaks in tables and the
// block size policy.
//
// Results are (error << 16) | status: 0 nothing done (refused, or nothing to do), 1 nothing
// inserted, 2 inserted or deleted. A refusal beeps unless the no-beep bit is set and leaves
// the text as it was, except that a selection deleted before the refusal stays deleted.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

namespace typing_flags {
constexpr uint32_t kTyped = 0x8000010;    // keys typed by the user
constexpr uint32_t kSymbol = 0x8000000;   // symbols and replays
}  // namespace typing_flags

// The answers of CanDeleteBackward.
enum BackwardDeletion : int {
  kBackwardRefused = 0,
  kBackwardChar = 1,
  kBackwardParagraphMark = 2,
};

uint32_t InsertTypedText(HWND window, const WCHAR* typed, CEditorInstance* instance, uint32_t flags);
int CanDeleteBackward(CEditorInstance* instance);

// The character a full stop or comma typed into a number cell becomes: the two swap only
// where the decimal separator is a comma.
WCHAR NumberCellCharacter(WCHAR typed, WCHAR decimal_separator);

}  // namespace qd
