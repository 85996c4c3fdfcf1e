// InsertPlainText: UTF-16 text inserted at the caret as plain characters.
//
// The text goes in pieces of at most 12288 characters; among the characters below 32 only
// 9, 10, 11, 12, 14 and 31 are kept. After each piece a block that grew past the block-size
// policy is split. Caret and anchor end after the inserted text.
#pragma once

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// length -1: up to the terminator.
[[nodiscard]] ErrorCode InsertPlainText(HWND window, CEditorInstance* instance, const WCHAR* text, int length);

}  // namespace qd
