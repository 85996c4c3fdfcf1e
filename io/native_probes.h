// Probes that look at a native piece or image without changing it or moving any source:
// where a piece's parts lie, its stated text length and code page, and what inserting it
// would begin or end with. Each is bounded by the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

// The parts of one piece: PieceHeader, text, record length and record.
struct PieceView {
  const uint8_t* text;
  uint16_t length;        // code units, terminator not counted
  uint32_t unit;          // bytes per code unit: 2 or 1
  const uint8_t* record;  // the PieceFormatRecord
  uint32_t record_length;
  size_t size;  // bytes of the whole piece
};

// False when the piece's parts run past size.
[[nodiscard]] bool LocatePiece(const uint8_t* piece, size_t size, PieceView* view);
// The code unit at a 0-based index of a piece's text.
inline uint16_t PieceChar(const PieceView& view, uint32_t index) {
  if (view.unit == 1) return view.text[index];
  uint16_t c = 0;
  __builtin_memcpy(&c, view.text + 2 * size_t{index}, sizeof(c));
  return c;
}

// The end of the record's last ParagraphRecord minus 1 (a stored end of 0 is 65536); -1 for
// a record without any.
int32_t GetBlockRecordTextLength(const uint8_t* record, size_t size);
// The CodePageBlock's value of a record (or, with piece_mode, of a piece); 1252 without the
// block; 0 for no data.
uint32_t GetNativeDataCodePage(const uint8_t* data, size_t size, bool piece_mode);
// True when the piece's first table has its first grid cell at position 1.
bool NativeDataStartsNewParagraph(const uint8_t* piece, size_t size);
// True when the piece's text is not empty and ends with 10, 11, 12 or 14.
bool NativeTextEndsWithBreak(const uint8_t* piece, size_t size);
// True when some piece of the image has tracked changes (flag 0x4000).
bool NativeDataHasChangeMarks(HGLOBAL image);
// The largest x + width of the piece's grid cells; 0 without tables.
int32_t GetNativeTableExtent(const uint8_t* piece, size_t size);

}  // namespace qd
