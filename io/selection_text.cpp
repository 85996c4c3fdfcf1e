/*
 * Collects the selection or the whole document as plain text in one growing byte vector. The walk
 * hands each block range to the converter, which either takes the characters as stored or expands
 * them first, then appends them as UTF-16 or in the ANSI code page with a terminator. The walk
 * removes that terminator before the next piece, so only the last one stays.
 */
#include "io/selection_text.h"

#include <cstring>

#include "edit/selection.h"
#include "io/native_block_writer.h"
#include "io/plain_text.h"
#include "io/plain_text_file.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"

namespace qd {
namespace {

bool IsEightBit(uint16_t format) { return format == kFormatTextAsStored || format == kFormatText; }
bool AsStored(uint16_t format) { return format == kFormatTextAsStored || format == kFormatUnicodeAsStored; }

// The count is in 16-bit units, the vector in bytes. The test keeps memcpy away from the possibly
// null pointer of an empty vector.
void AppendUnits(const WCHAR* units, size_t count, std::vector<uint8_t>* out) {
  const size_t at = out->size();
  out->resize(at + count * 2);
  if (count > 0) std::memcpy(out->data() + at, units, count * 2);
}

}  // namespace

// On each error return the vector has the size it had on entry, so earlier pieces survive a failed
// one.
ErrorCode ConvertBlockTextToPlain(const CTextBlock* block, uint32_t from, uint32_t to, uint16_t format,
                                  std::vector<uint8_t>* out) {
  // From 4 to 3 is an empty range and passes; from 5 to 3 is refused.
  if (from == 0 || from > to + 1 || to > block->length) return plain_error::kBadRange;
  const WCHAR* chars = block->chars() + (from - 1);
  const size_t n = to + 1 - from;
  std::vector<WCHAR> expanded;
  if (!AsStored(format)) AppendPlainText(block, from - 1, to, &expanded);
  const WCHAR* units = AsStored(format) ? chars : expanded.data();
  const size_t count = AsStored(format) ? n : expanded.size();
  if (!IsEightBit(format)) {
    AppendUnits(units, count, out);
    const WCHAR zero = 0;
    AppendUnits(&zero, 1, out);
    return kOk;
  }
  // The conversion counts in int; a quarter of its range leaves room for four bytes per unit.
  if (count > INT32_MAX / 4) return plain_error::kNoMemory;
  const auto length = static_cast<int>(count);
  // The first call only asks for the size. Empty text skips it, as WideCharToMultiByte fails on a
  // length of zero.
  const int bytes = length > 0 ? WideCharToMultiByte(CP_ACP, 0, units, length, nullptr, 0, nullptr, nullptr) : 0;
  if (length > 0 && bytes <= 0) return plain_error::kCodePage;
  const size_t at = out->size();
  // With an explicit length the conversion adds no terminator, hence the extra byte.
  out->resize(at + static_cast<size_t>(bytes) + 1);
  if (length > 0 && WideCharToMultiByte(CP_ACP, 0, units, length, reinterpret_cast<char*>(out->data() + at), bytes,
                                        nullptr, nullptr) != bytes) {
    out->resize(at);
    return plain_error::kCodePage;
  }
  (*out)[at + static_cast<size_t>(bytes)] = 0;
  return kOk;
}

ErrorCode GetSelectionAsText(const CEditorInstance* instance, uint16_t format, uint32_t options,
                             std::vector<uint8_t>* out) {
  const size_t unit = IsEightBit(format) ? 1 : 2;
  out->clear();
  const uint32_t walk = (options & save_option::kWholeDocument) ? kSelectionWalkDocument : 0;
  SelectionIterator iterator{};
  CTextBlock* block = nullptr;
  uint16_t from = 0;
  uint16_t to = 0;
  // In an 8-bit format the pieces "ab" and "cd" give 3 bytes, cut to 2, then 5 with the new
  // terminator.
  while (NextSelectionPiece(instance, &block, &from, &to, walk, &iterator) != 0) {
    // Each piece overwrites the terminator of the one before.
    if (!out->empty()) out->resize(out->size() - unit);
    const ErrorCode rc = ConvertBlockTextToPlain(block, uint32_t{from} + 1, to, format, out);
    if (rc != kOk) {
      out->clear();
      return rc;
    }
  }
  // A walk without pieces still yields a terminator.
  if (out->empty()) out->resize(unit, 0);
  return kOk;
}

}  // namespace qd
