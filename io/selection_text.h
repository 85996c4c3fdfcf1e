// The selection, or the whole document, as plain text in one of the four text formats:
// 3 8-bit as stored, 4 8-bit with breaks as CR LF, 8 UTF-16 with CR LF, 9 UTF-16 as stored.
//
// The text always ends with one terminator (one zero byte in the 8-bit formats, one zero
// unit in the others), and the sizes handed out count it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// Appends the block's characters from..to (1-based, inclusive; from = to + 1 is empty) with
// a terminator.
[[nodiscard]] ErrorCode ConvertBlockTextToPlain(const CTextBlock* block, uint32_t from, uint32_t to, uint16_t format,
                                                std::vector<uint8_t>* out);

// The selection (the whole document with the whole-document option 0x20) as text.
[[nodiscard]] ErrorCode GetSelectionAsText(const CEditorInstance* instance, uint16_t format, uint32_t options,
                                           std::vector<uint8_t>* out);

}  // namespace qd
