// Byte positions of 8-bit pieces as character positions.
//
// An 8-bit piece counts its text length in bytes, so a character of a double-byte code page
// counts twice, and the writer stores the positions and lengths of its runs, paragraphs and
// section pieces in bytes as well (the checker's rules tie them to the piece length). The
// block counts characters: before such a record is applied, a copy of it gets those positions
// in characters. A position inside a character becomes that character's, which the span
// checks of the reader then refuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "io/native_block_records.h"

namespace qd {

// The record located in view with the positions of the bytes text (length bytes of the code
// page, 0: the system's) in characters: *copy gets the rewritten record, and stays empty when
// every byte is one character (the record is then used as it is).
[[nodiscard]] ErrorCode WidenBytePositions(const uint8_t* text, uint32_t length, uint32_t code_page,
                                           const PieceRecordView& view, std::vector<uint8_t>* copy);

}  // namespace qd
