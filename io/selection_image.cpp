/*
 * Builds a native image in memory from the selection or the whole document. A walk over the
 * selection appends one piece per block range to the started image, and the document settings
 * follow the pieces. Accepting tracked changes comes last because it works on the finished image.
 * The first error ends the work, and an image that was started is then freed, so callers get
 * either a complete image or none.
 */
#include "io/selection_image.h"

#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "edit/selection.h"
#include "fields/accept_all_changes.h"
#include "fields/range_field_list.h"
#include "format/style_record.h"
#include "format/style_sheet.h"
#include "io/code_page_text.h"
#include "io/native_block_writer.h"
#include "io/native_image_builder.h"
#include "io/native_probes.h"
#include "io/native_records.h"
#include "io/native_trailer_writer.h"
#include "io/section_list.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr ErrorCode kErrorDocumentPartFailed = 6784;  // QDERR_DOCUMENTPARTFAILED

// The unit count has only the low 16 bits of the piece header; the flags sit above it.
constexpr size_t kMaxPieceUnits = 0xFFFF;
constexpr uint32_t kAcceptChanges = 0x10000;
constexpr int kTrackedChangeList = 2;

// Answers for the whole document. The changes may lie outside the selection, so the caller also
// looks for marks in the image itself.
bool HasTrackedChanges(const CEditorInstance* instance) {
  const RangeFieldList* list = instance->range_fields[kTrackedChangeList];
  return list != nullptr && list->count > 0;
}

// The 8-bit form of n units and, when its bytes are not its characters, where each lies.
ErrorCode EightBit(const WCHAR* chars, uint32_t n, std::vector<char>* text, std::vector<uint32_t>* offsets) {
  offsets->clear();
  if (!ConvertToEightBit(chars, n, text)) return save_error::kOther;
  if (text->size() > kMaxPieceUnits) return save_error::kEightBitTooLong;
  // Offsets left empty mean one byte per character: five characters giving five bytes need no map,
  // five giving seven do.
  if (text->size() != n && !MapEightBitOffsets(chars, n, *text, offsets)) return save_error::kOther;
  return kOk;
}

// One piece: header, text with terminator, record length and record of from..to - 1.
ErrorCode AppendSelectionPiece(CEditorInstance* instance, const CTextBlock* block, uint16_t from, uint16_t to,
                               uint16_t format, uint32_t options, BlockWriteCache* cache, NativeImage* image) {
  const bool wide = format != kFormatOlderNative;
  // from is a 0-based start: from 2 and to 5 give n = 3, chars()[2] to chars()[4], which the
  // record writer gets as positions 3 to 5.
  const uint32_t n = uint32_t{to} - from;
  std::vector<char> narrow;
  std::vector<uint32_t> offsets;
  if (!wide) {
    const ErrorCode rc = EightBit(block->chars() + from, n, &narrow, &offsets);
    if (rc != kOk) return rc;
  }
  const size_t units = wide ? n : narrow.size();
  const size_t text_bytes = (units + 1) * (wide ? 2 : 1);
  size_t at = 0;
  // Every byte of the piece head is written here: a whole document's text is not zeroed first.
  ErrorCode rc = GrowNativeImageToFill(image, 4 + text_bytes + 4, save_error::kImageMemory, &at);
  if (rc != kOk) return rc;
  {
    // The inner scope ends the lock before the record writer gets the image. Afterwards the piece
    // is found by the offset at, not by a pointer into the locked data.
    ImageLock lock(image->handle);
    if (lock.data() == nullptr) return save_error::kImageLock;
    uint8_t* out = lock.data() + at;
    const uint32_t header = static_cast<uint32_t>(units) | (wide ? uint32_t{kPieceWideText} << 16 : 0u);
    std::memcpy(out, &header, sizeof(header));
    if (wide && n > 0) std::memcpy(out + 4, block->chars() + from, size_t{n} * 2);
    if (!wide && units > 0) std::memcpy(out + 4, narrow.data(), units);
    // Three wide units make text_bytes 8: the zeros start at 4 + 8 - 2 = 10 and run 6 bytes, two
    // for the terminator and four for the record length, up to the 16 bytes reserved.
    std::memset(out + 4 + text_bytes - (wide ? 2 : 1), 0, (wide ? 2 : 1) + 4);  // terminator, record length
  }
  uint32_t record = 0;
  rc = WriteBlockRecords(instance, block, uint32_t{from} + 1, to, options | (wide ? 0u : save_option::kOlderNative),
                         image, &record, offsets.empty() ? nullptr : offsets.data(), cache);
  if (rc != kOk) return rc;
  // The offset passed is that of the record length, zero until now because the length is known
  // only after the records are written.
  return FinishNativePiece(image, at + 4 + text_bytes, record);
}

ErrorCode AppendSelectionPieces(CEditorInstance* instance, uint16_t format, uint32_t options, NativeImage* image) {
  if (options & save_option::kStyleNumbers) {
    SheetLock lock(instance->style_sheet);
    if (lock.get() != nullptr) NumberStyles(lock.get());
  }
  if (options & save_option::kSections) {
    const ErrorCode rc = FreeSectionList(instance);
    if (rc != kOk) return rc;
  }
  const uint32_t walk = (options & save_option::kWholeDocument) ? kSelectionWalkDocument : 0;
  SelectionIterator iterator{};
  CTextBlock* block = nullptr;
  uint16_t from = 0;
  uint16_t to = 0;
  // One cache serves all pieces of the walk.
  BlockWriteCache cache;
  while (NextSelectionPiece(instance, &block, &from, &to, walk, &iterator) != 0) {
    const ErrorCode rc = AppendSelectionPiece(instance, block, from, to, format, options, &cache, image);
    if (rc != kOk) return rc;
  }
  return kOk;
}

}  // namespace

// What *image held on entry is overwritten, not freed, so it must not be the only reference to a
// live image.
ErrorCode GetSelectionAsNative(CEditorInstance* instance, uint16_t format, uint32_t options, NativeImage* image) {
  *image = NativeImage{};
  if (StartNativeImage(image) != kOk) return kErrorImageNoMemory;
  ErrorCode rc = AppendSelectionPieces(instance, format, options, image);
  if (rc == kOk) {
    // Header and footer contents take the pieces' layout from the format.
    rc = WriteDocumentSettings(instance, image,
                               options | (format == kFormatOlderNative ? save_option::kOlderNative : 0u));
    // Success without a handle counts as a failure, so the code below has an image to look at.
    if (rc == kOk && image->handle == nullptr) rc = kErrorDocumentPartFailed;
  }
  // A copy that leaves the changes behind takes the text as it reads once they are accepted.
  if (rc == kOk && (options & kAcceptChanges) && HasTrackedChanges(instance) && NativeDataHasChangeMarks(image->handle)) {
    rc = AcceptAllChangesInData(instance, image);
  }
  if (rc != kOk) FreeNativeImage(image);
  return rc;
}

}  // namespace qd
