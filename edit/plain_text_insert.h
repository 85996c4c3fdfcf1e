// InsertPlainText: plain text (UTF-16, or 8-bit in a code page) inserted at the caret.
//
// The text goes in pieces of at most 12288 kept characters; among the characters below 32
// only 9, 10, 11, 12, 14 and 31 are kept. After each piece a block that grew past the
// block-size policy is split. Caret and anchor end after the inserted text. The first piece
// that fails ends the insertion: what went in before it stays, and its error is the answer.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr int kPlainTextAnsi = 4;
constexpr int kPlainTextWide = 8;
constexpr int kPlainTextPiece = 0x3000;

// (error << 16) | status: 2 something inserted, 1 nothing to insert, 0 refused (the maximum
// length) or failed first. *count, when given, receives the number of kept characters.
uint32_t InsertPlainText(HWND window, CEditorInstance* instance, const void* data, int kind, UINT code_page,
                         uint32_t flags, int32_t* count);
// UTF-16 text (length -1: up to the terminator), answering only the error.
[[nodiscard]] ErrorCode InsertPlainText(HWND window, CEditorInstance* instance, const WCHAR* text, int length);

// The number of characters of the zero-terminated text that insertion keeps.
int32_t CountInsertableChars(const WCHAR* text);
// A movable block: header_bytes, then at most count - 1 kept characters of the text and a
// zero; null when it cannot be had. *consumed receives the source characters read.
HGLOBAL FilterControlChars(int count, const WCHAR* text, int header_bytes, int* consumed);

}  // namespace qd
