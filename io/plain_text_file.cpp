/*
 * Turns the rest of a file, or bytes in memory, into a zero-terminated global block, and writes
 * text back to a file. Both readers let SkipMark look for a byte order mark and then hand over to
 * MakeText, which allocates, fills, terminates, swaps big-endian pairs and tries UTF-8 on text
 * that had no mark. The format parameter goes in as a request and comes out as the format of the
 * block, which then belongs to the caller.
 */
#include "io/plain_text_file.h"

#include <climits>
#include <cstring>

#include "io/file_position.h"

namespace qd {
namespace {

// Keeps each request within the DWORD count of ReadFile and WriteFile.
constexpr DWORD kMaxChunk = 0x40000000;
constexpr size_t kMaxText = INT_MAX - 2;  // the code page converters count in int

bool ReadAll(HANDLE file, uint8_t* at, size_t size) {
  while (size > 0) {
    const DWORD chunk = size > kMaxChunk ? kMaxChunk : static_cast<DWORD>(size);
    DWORD read = 0;
    // The size was worked out from the file length, so a short read counts as a failure and not as
    // the end of the text.
    if (!ReadFile(file, at, chunk, &read, nullptr) || read != chunk) return false;
    at += chunk;
    size -= chunk;
  }
  return true;
}

bool WriteAll(HANDLE file, const uint8_t* at, size_t size) {
  while (size > 0) {
    const DWORD chunk = size > kMaxChunk ? kMaxChunk : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, at, chunk, &written, nullptr) || written != chunk) return false;
    at += chunk;
    size -= chunk;
  }
  return true;
}

// A movable block of size bytes plus the zero unit behind them.
ErrorCode NewTextBlock(size_t size, PlainTextBlock* text) {
  if (size > kMaxText) return plain_error::kTextNoMemory;
  // The block is not zero-filled; whoever fills it writes the two terminating bytes, enough for
  // either format.
  text->handle = GlobalAlloc(GMEM_MOVEABLE, size + 2);
  if (text->handle == nullptr) return plain_error::kTextNoMemory;
  text->bytes = size;
  return kOk;
}

void FreeText(PlainTextBlock* text) {
  if (text->handle != nullptr) GlobalFree(text->handle);
  *text = PlainTextBlock{};
}

void SwapBytePairs(uint8_t* bytes, size_t size) {
  // An odd last byte has no partner and stays where it is.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t b = bytes[i];
    bytes[i] = bytes[i + 1];
    bytes[i + 1] = b;
  }
}

// 8-bit text that is valid UTF-8 as a whole becomes UTF-16; other text stays as it is.
ErrorCode WidenIfUtf8(PlainTextBlock* text, uint16_t* format) {
  if (text->bytes == 0) return kOk;
  const auto* bytes = static_cast<const char*>(GlobalLock(text->handle));
  if (bytes == nullptr) return plain_error::kTextNoMemory;
  // UTF-8 never takes more UTF-16 units than it has bytes: one conversion pass is enough.
  const int n = static_cast<int>(text->bytes);
  PlainTextBlock wide;
  // Room for one unit per input byte, so n bytes need 2n; text whose doubled size passes kMaxText
  // fails here.
  ErrorCode rc = NewTextBlock(size_t{static_cast<unsigned>(n)} * 2, &wide);
  if (rc != kOk) {
    GlobalUnlock(text->handle);
    return rc;
  }
  auto* units = static_cast<WCHAR*>(GlobalLock(wide.handle));
  // The flag makes a single invalid byte fail the whole conversion. Plain ASCII is valid UTF-8, so
  // it is widened as well.
  const int converted = units != nullptr ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, n, units, n) : 0;
  if (units != nullptr) {
    if (converted > 0) units[converted] = 0;
    GlobalUnlock(wide.handle);
  }
  GlobalUnlock(text->handle);
  if (converted <= 0) {
    FreeText(&wide);
    return kOk;  // not UTF-8: the ANSI code page reads it
  }
  const size_t wide_bytes = size_t{static_cast<unsigned>(converted)} * 2;
  // A failed shrink leaves the larger block valid, and it is simply kept. For 10 bytes holding 7
  // characters of the basic plane, the block goes from 22 bytes to 16.
  HGLOBAL shrunk = GlobalReAlloc(wide.handle, wide_bytes + 2, GMEM_MOVEABLE);
  if (shrunk != nullptr) wide.handle = shrunk;
  wide.bytes = wide_bytes;
  FreeText(text);
  *text = wide;
  *format = kFormatUnicodeText;
  return kOk;
}

// Fills a new block with size bytes from fill, then applies the mark and UTF-8 rules.
template <typename Fill>
ErrorCode MakeText(size_t size, bool big_endian, uint16_t* format, Fill fill, PlainTextBlock* text) {
  *text = PlainTextBlock{};
  // Empty text succeeds with a null handle and 0 bytes.
  if (size == 0) return kOk;
  ErrorCode rc = NewTextBlock(size, text);
  if (rc != kOk) return rc;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(text->handle));
  if (bytes == nullptr) {
    FreeText(text);
    return plain_error::kTextNoMemory;
  }
  const bool filled = fill(bytes);
  if (filled) {
    bytes[size] = 0;
    bytes[size + 1] = 0;
    if (big_endian) SwapBytePairs(bytes, size);
  }
  GlobalUnlock(text->handle);
  if (!filled) {
    FreeText(text);
    return plain_error::kTextReadFailed;
  }
  // Text with a mark already has the UTF-16 format here and is not tested for UTF-8.
  if (*format == kFormatText) rc = WidenIfUtf8(text, format);
  if (rc != kOk) FreeText(text);
  return rc;
}

// Where the text starts and which format it has, from its first two bytes.
size_t SkipMark(const uint8_t* first, size_t available, bool at_start, uint16_t* format, bool* big_endian) {
  *big_endian = false;
  if (!at_start) return 0;
  const uint8_t none[2] = {0, 0};
  // With fewer than two bytes, zeros are compared instead, so nothing beyond the input is read.
  const uint8_t* two = available >= 2 ? first : none;
  if (IsLittleEndianBom(two) || IsBigEndianBom(two)) {
    *big_endian = IsBigEndianBom(two);
    *format = kFormatUnicodeText;
    return 2;
  }
  // Without a mark the text is not taken as UTF-16 even when that was asked for; it falls back to
  // 8-bit, and WidenIfUtf8 decides further.
  if (*format == kFormatUnicodeText) *format = kFormatText;
  return 0;
}

}  // namespace

ErrorCode ReadPlainTextFile(HANDLE file, uint16_t* format, PlainTextBlock* text) {
  *text = PlainTextBlock{};
  // No file counts as empty text, not as an error.
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return kOk;
  const uint64_t start = GetFilePosition(file);
  const uint64_t end = GetFileLength(file);
  if (start == UINT64_MAX || end == UINT64_MAX) return plain_error::kTextReadFailed;
  if (start >= end) return kOk;
  uint8_t first[2] = {0, 0};
  size_t available = 0;
  if (start == 0) {
    DWORD read = 0;
    // A failed read leaves available at 0, which means no mark; the full read later reports the
    // error.
    if (ReadFile(file, first, 2, &read, nullptr)) available = read;
  }
  bool big_endian = false;
  const size_t skip = SkipMark(first, available, start == 0, format, &big_endian);
  // Looking at the first bytes moved the file position, so it is set again, just behind the mark
  // if there is one.
  if (!SetFilePosition(file, start + skip)) return plain_error::kTextReadFailed;
  // Compared in 64 bits, before the cast to size_t could cut the value.
  if (end - start - skip > kMaxText) return plain_error::kTextNoMemory;
  const auto size = static_cast<size_t>(end - start - skip);
  const ErrorCode rc = MakeText(size, big_endian, format, [&](uint8_t* bytes) { return ReadAll(file, bytes, size); },
                                text);
  // After a failure in MakeText the file stands where the caller had it.
  if (rc != kOk) (void)SetFilePosition(file, start);
  return rc;
}

ErrorCode DecodePlainText(const uint8_t* bytes, size_t size, uint16_t* format, PlainTextBlock* text) {
  bool big_endian = false;
  // Memory is treated as the start of a text, so a mark is looked for every time.
  const size_t skip = SkipMark(bytes, size, true, format, &big_endian);
  return MakeText(size - skip, big_endian, format,
                  [&](uint8_t* out) {
                    std::memcpy(out, bytes + skip, size - skip);
                    return true;
                  },
                  text);
}

ErrorCode WriteTransferToFile(HANDLE file, const uint8_t* bytes, size_t size, uint16_t format, size_t* written) {
  *written = 0;
  const uint64_t position = GetFilePosition(file);
  // Cuts the file at the current position, so no older, longer content is left behind the new
  // text.
  if (position == UINT64_MAX || !SetEndOfFile(file)) return plain_error::kWriteFailed;
  size_t total = 0;
  // The mark belongs only at the very start of a file. 10 bytes of UTF-16 written at position 0
  // report 12, at a later position 10.
  if (format == kFormatUnicodeText && position == 0) {
    const uint8_t mark[2] = {0xFF, 0xFE};
    if (!WriteAll(file, mark, 2)) return plain_error::kWriteFailed;
    total = 2;
  }
  if (!WriteAll(file, bytes, size)) return plain_error::kWriteFailed;
  *written = total + size;
  return kOk;
}

}  // namespace qd
