// Applying a piece's PieceFormatRecord to the text just inserted into a block: fonts and
// runs, paragraphs, sections, and the page-fit test.
//
// The record is addressed in place, once located by the bounded walk of its blocks: a
// record whose blocks do not fit its stated length is refused before anything is applied.
// Each step runs even when an earlier one failed; the first error is the one returned.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "io/native_paragraph_record.h"
#include "io/native_reader.h"
#include "io/native_size_walkers.h"

namespace qd {

// The located record: its bytes and where each block lies.
struct PieceRecordView {
  const uint8_t* data;
  size_t size;
  PieceBlocks blocks;
  StringBlockView strings;
  uint32_t text_length;  // characters of the piece's text as inserted

  // The i-th (0-based) fixed-size record of a block at offset.
  template <typename T>
  T Get(uint32_t offset, uint32_t i) const;
};

template <typename T>
T PieceRecordView::Get(uint32_t offset, uint32_t i) const {
  T value{};
  (void)ReadAt(data, size, size_t{offset} + size_t{i} * sizeof(T), &value);
  return value;
}

// A stored 1-based position: 65536 (the end of a piece of 65535 characters) is stored as 0.
inline uint32_t StoredPosition(uint16_t stored, uint32_t text_length) {
  return stored == 0 && text_length == 0xFFFF ? 0x10000u : stored;
}

// Locates the blocks of a record; 16662 when one runs past its length.
[[nodiscard]] ErrorCode LocatePieceRecord(const uint8_t* data, size_t size, PieceRecordView* view);
// The runs and section pieces must partition the text as the checker requires (its codes):
// a block is never given overlapping or unordered runs or sections. runs: the record's
// RunRecords as read from it.
[[nodiscard]] ErrorCode CheckRunSpans(const PieceRecordView& record, const RunRecord* runs);
[[nodiscard]] ErrorCode CheckSectionSpans(const PieceRecordView& record, const CTextBlock& block, uint16_t offset);

// The status 10 or the first error (low 16 bits); bit 16 set when a font was replaced.
[[nodiscard]] uint32_t ReadBlockRecords(const NativeReadContext& context, CTextBlock* block,
                                        const PieceRecordView& record, uint16_t offset, uint32_t options);

[[nodiscard]] ErrorCode ApplyParagraphRecords(const NativeReadContext& context, CTextBlock* block,
                                              const PieceRecordView& record, uint16_t offset, uint32_t options);
[[nodiscard]] ErrorCode ApplySectionRecords(const NativeReadContext& context, CTextBlock* block,
                                            const PieceRecordView& record, uint16_t offset, uint32_t options);
[[nodiscard]] ErrorCode ApplySingleSection(const NativeReadContext& context, CTextBlock* block);

}  // namespace qd
