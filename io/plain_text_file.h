// Plain text files: the rest of a file read as text, with byte-order-mark and UTF-8
// detection, and a memory block written at a file's position.
//
// Text formats: 4 is 8-bit text in the ANSI code page, 8 is UTF-16 little-endian. A file
// read from its start looks for the marks FF FE and FE FF (big-endian text is swapped); an
// 8-bit text that is valid UTF-8 as a whole becomes UTF-16. Every text block ends with one
// zero UTF-16 unit (two zero bytes) behind its bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "qdwin/kernel.h"

namespace qd {

namespace plain_error {
inline constexpr ErrorCode kBadRange = 12999;       // QDERR_PLAINBADRANGE
inline constexpr ErrorCode kNoMemory = 4809;        // QDERR_PLAINNOMEMORY
inline constexpr ErrorCode kCodePage = 49876;       // QDERR_PLAINCODEPAGE
inline constexpr ErrorCode kTextNoMemory = 7362;    // QDERR_TEXTNOMEMORY
inline constexpr ErrorCode kTextReadFailed = 11459; // QDERR_TEXTREADFAILED
inline constexpr ErrorCode kWriteFailed = 19658;    // QDERR_WRITEFAILED
}  // namespace plain_error

inline constexpr uint16_t kFormatTextAsStored = 3;
inline constexpr uint16_t kFormatText = 4;
inline constexpr uint16_t kFormatUnicodeText = 8;
inline constexpr uint16_t kFormatUnicodeAsStored = 9;

inline bool IsLittleEndianBom(const uint8_t* two) { return two[0] == 0xFF && two[1] == 0xFE; }
inline bool IsBigEndianBom(const uint8_t* two) { return two[0] == 0xFE && two[1] == 0xFF; }

// A text read from a file: a movable block and its length in bytes (the terminator not
// counted). An empty text has no block.
struct PlainTextBlock {
  HGLOBAL handle = nullptr;
  size_t bytes = 0;
};

// The rest of the file as text. *format (4 or 8 in, 4 or 8 out) becomes the format of the
// text. An empty rest or a handle of -1 gives no block and no error. On an error the file
// position is set back.
[[nodiscard]] ErrorCode ReadPlainTextFile(HANDLE file, uint16_t* format, PlainTextBlock* text);
// The same over bytes in memory, as a file read from its start.
[[nodiscard]] ErrorCode DecodePlainText(const uint8_t* bytes, size_t size, uint16_t* format, PlainTextBlock* text);

// Cuts the file at its position and writes the bytes there; format 8 at position 0 writes
// FF FE first. *written gets the bytes written, the mark included (0 on an error).
[[nodiscard]] ErrorCode WriteTransferToFile(HANDLE file, const uint8_t* bytes, size_t size, uint16_t format,
                                            size_t* written);

}  // namespace qd
