// WriteBlockRecords: the PieceFormatRecord of one text range of a block.
//
// Measured first, completely, then written into an image grown once to the exact size; with
// the measure-only option nothing is written. Runs, fonts, paragraphs, paragraph formats,
// tables, section pieces, field data, the code page and the piece's string block are
// written; the blocks of objects, range fields and footnotes are written empty until their
// subsystems provide them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/errors.h"
#include "io/native_image_buffer.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// NativeSaveOptions, as the writer reads them.
namespace save_option {
inline constexpr uint32_t kMeasureOnly = 0x1;
inline constexpr uint32_t kPieceMarkedRanges = 0x4;
inline constexpr uint32_t kTrailerMarkedRanges = 0x8;
inline constexpr uint32_t kFormatBefore = 0x10;
inline constexpr uint32_t kWholeDocument = 0x20;
inline constexpr uint32_t kPassword = 0x40;
inline constexpr uint32_t kDocumentSettings = 0x80;
inline constexpr uint32_t kSections = 0x100;
inline constexpr uint32_t kStyleNumbers = 0x200;
inline constexpr uint32_t kOlderNative = 0x2000;
inline constexpr uint32_t kNoTextFields = 0x100000;
}  // namespace save_option

namespace save_error {
inline constexpr ErrorCode kImageMemory = 4800;
inline constexpr ErrorCode kSectionPieces = 4821;
inline constexpr ErrorCode kOther = 4822;
inline constexpr ErrorCode kPooling = 4823;
inline constexpr ErrorCode kEightBitTooLong = 4826;  // an 8-bit piece text above 65535 bytes
inline constexpr ErrorCode kImageLock = 8897;
inline constexpr ErrorCode kNoRuns = 12994;
inline constexpr ErrorCode kUnknownFont = 12995;
inline constexpr ErrorCode kNoParagraphs = 12996;
inline constexpr ErrorCode kUnknownParagraphFormat = 12997;
inline constexpr ErrorCode kStringBlockOverflow = 15968;
}  // namespace save_error

// What the records of one image share while its pieces are written: the packed records of
// the fonts met so far (the same few fonts are used by every piece) and the working storage
// of a record, reused from piece to piece. Optional; one per image, used on one thread.
class BlockWriteCache {
 public:
  BlockWriteCache();
  ~BlockWriteCache();
  BlockWriteCache(const BlockWriteCache&) = delete;
  BlockWriteCache& operator=(const BlockWriteCache&) = delete;

  struct State;
  State* state() const { return state_.get(); }

 private:
  std::unique_ptr<State> state_;
};

// Appends the record of the 1-based positions first..last of the block (last = first - 1
// for an empty range) to the image and adds its length to *record_length. With the
// measure-only option the image is left alone. On an error the image is as it was.
// byte_offsets: for 8-bit text whose bytes are not its characters, the byte offset of each
// character of the range and the byte length behind them (last - first + 2 values); the
// record's positions and lengths then count bytes, as the piece's text does.
[[nodiscard]] ErrorCode WriteBlockRecords(CEditorInstance* instance, const CTextBlock* block, uint32_t first,
                                          uint32_t last, uint32_t options, NativeImage* image,
                                          uint32_t* record_length, const uint32_t* byte_offsets = nullptr,
                                          BlockWriteCache* cache = nullptr);

// WriteBlockRecords of a whole block in two steps, for a writer that puts the record behind
// bytes of its own in one stretch of the image: the first plans the record into the cache
// and gives its length, the second writes that plan at out, exactly record_length bytes (the
// same bytes WriteBlockRecords appends). Nothing else may use the cache in between.
[[nodiscard]] ErrorCode PlanBlockRecords(CEditorInstance* instance, const CTextBlock* block, uint32_t options,
                                         const uint32_t* byte_offsets, BlockWriteCache* cache,
                                         uint32_t* record_length);
[[nodiscard]] ErrorCode WritePlannedBlockRecords(BlockWriteCache* cache, uint32_t options, uint8_t* out,
                                                 uint32_t record_length);

// The same for many blocks planned first and written afterwards: each plan is kept in its own
// slot of the cache. Planning shares the cache's fonts and the document's pools, so the
// blocks are planned in document order; the write of a slot reads only its own plan.
[[nodiscard]] ErrorCode PlanBlockRecordsInto(CEditorInstance* instance, const CTextBlock* block, uint32_t options,
                                             const uint32_t* byte_offsets, BlockWriteCache* cache, size_t slot,
                                             uint32_t* record_length);
// The section index of the slot's last section piece; carried when it has none.
[[nodiscard]] uint16_t PlannedLastSection(const BlockWriteCache& cache, size_t slot, uint16_t carried);
[[nodiscard]] ErrorCode WritePlannedSlot(const BlockWriteCache& cache, size_t slot, uint32_t options, uint8_t* out,
                                         uint32_t record_length);

}  // namespace qd
