// The host's language callback over stretches of text that carry no language: the callback
// names languages for parts of the text and those languages are applied to the runs.
//
// What stays true: only characters whose run has language 0 are handed to the callback, and
// only the languages it answers inside the handed text are applied; every block it answers
// is freed here.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CTextBlock;

// The host function: a zero-terminated text and the top control window; answers a global
// block of a u32 count and count items {u32 first, u32 last (1-based), u16 language, 6 bytes},
// or null.
using LanguageCallbackProc = HGLOBAL (*)(const WCHAR* text, HWND window);

inline constexpr ErrorCode kLanguageAnswerLockFailed = 0x1F47;
inline constexpr ErrorCode kLanguageAnswerOutsideText = 0x1F48;

// Runs the callback over every stretch without a language in block positions from .. from +
// length - 1 (1-based). True when a language was applied; an error stops the walk (*error).
bool ApplyHostLanguages(CTextBlock* block, int from, int length, void* callback, HWND window, ErrorCode* error);

}  // namespace qd
