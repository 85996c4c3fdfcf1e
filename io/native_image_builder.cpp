// The whole-document native image (see native_image_builder.h).
#include "io/native_image_builder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "format/style_record.h"
#include "format/style_sheet.h"
#include "io/code_page_text.h"
#include "io/native_checker.h"
#include "io/native_block_writer.h"
#include "io/native_object_writer.h"
#include "io/native_records.h"
#include "io/native_trailer_writer.h"
#include "io/section_list.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kMaxPieceUnits = 0xFFFF;
constexpr uint32_t kMeasureOptions = 0xC25;

// The 8-bit form of a block's text, which must still fit a piece, and, when its bytes are
// not its characters, where each character lies.
ErrorCode EightBitText(const CTextBlock& b, std::vector<char>* text, std::vector<uint32_t>* offsets) {
  offsets->clear();
  if (!ConvertToEightBit(b.chars(), b.length, text)) return save_error::kOther;
  // Double-byte characters count twice: a long block may no longer fit a 16-bit length.
  if (text->size() > kMaxPieceUnits) return save_error::kEightBitTooLong;
  if (text->size() != b.length && !MapEightBitOffsets(b.chars(), b.length, *text, offsets)) return save_error::kOther;
  return kOk;
}

// One more piece in the header of the locked image.
void CountNativePiece(uint8_t* image) {
  NativeHeader header;
  std::memcpy(&header, image, sizeof(header));
  ++header.piece_count;
  std::memcpy(image, &header, sizeof(header));
}

ErrorCode AppendPiece(CEditorInstance* instance, const CTextBlock& b, uint16_t format, uint32_t options,
                      std::vector<char>* narrow, std::vector<uint32_t>* offsets, BlockWriteCache* cache,
                      NativeImage* image, PieceTextScan* scan) {
  const bool wide = format != kFormatOlderNative;
  if (!wide) {
    const ErrorCode rc = EightBitText(b, narrow, offsets);
    if (rc != kOk) return rc;
  }
  const size_t units = wide ? b.length : narrow->size();
  const size_t text_bytes = (units + 1) * (wide ? 2 : 1);
  const uint32_t record_options = options | (wide ? 0u : save_option::kOlderNative);
  // The record is planned first, so that the whole piece is grown and locked once.
  uint32_t record = 0;
  ErrorCode rc = PlanBlockRecords(instance, &b, record_options, !wide && !offsets->empty() ? offsets->data() : nullptr,
                                  cache, &record);
  if (rc != kOk) return rc;
  size_t at = 0;
  // Every byte of the piece is written here: the text need not be zeroed first.
  rc = GrowNativeImageToFill(image, 4 + text_bytes + 4 + size_t{record}, save_error::kImageMemory, &at);
  if (rc != kOk) return rc;
  ImageLock lock(image->handle);
  if (lock.data() == nullptr) return save_error::kImageLock;
  uint8_t* out = lock.data() + at;
  const uint32_t header = static_cast<uint32_t>(units) | (wide ? uint32_t{kPieceWideText} << 16 : 0u);
  std::memcpy(out, &header, sizeof(header));
  // Counted as it is copied rather than read again by the check.
  const bool counting = scan != nullptr && scan->complete;
  PieceTextCounts counts;
  bool allowed = true;
  if (wide && counting) {
    const auto* text = reinterpret_cast<const uint8_t*>(b.chars());
    allowed = CopyAndScanWideText(out + 4, text, static_cast<uint16_t>(units), &counts);
  } else if (wide) {
    std::memcpy(out + 4, b.chars(), size_t{b.length} * 2);
  } else if (!narrow->empty()) {
    std::memcpy(out + 4, narrow->data(), narrow->size());
  }
  std::memset(out + 4 + text_bytes - (wide ? 2 : 1), 0, wide ? 2 : 1);  // the terminator
  std::memcpy(out + 4 + text_bytes, &record, sizeof(record));
  if (counting && !wide) allowed = ScanPieceText(out + 4, static_cast<uint16_t>(units), 1, &counts);
  if (counting && allowed) scan->pieces.push_back(counts);
  else if (counting) scan->complete = false;
  rc = WritePlannedBlockRecords(cache, record_options, out + 4 + text_bytes + 4, record);
  if (rc != kOk) return rc;
  CountNativePiece(lock.data());
  if (scan == nullptr) return kOk;
  // Checked here, while the piece is in the cache, rather than read again by the image's check.
  uint16_t version = 0;
  std::memcpy(&version, lock.data(), sizeof(version));
  CheckWrittenPiece(version, out, image->size - at, scan);
  return kOk;
}

// Asks for a block's text, runs and paragraph entries ahead of their use, so that their
// reads from memory overlap the work on the block before.
void Prefetch(const void* data, size_t bytes) {
  const auto* p = static_cast<const char*>(data);
  for (size_t k = 0; k < bytes; k += 64) __builtin_prefetch(p + k);
}

// The copy asks for the rest of the text as it goes (see CopyAndScanWideText).
constexpr size_t kTextStart = 2048;

void PrefetchBlock(const CTextBlock& b) {
  Prefetch(b.runs.data(), size_t{b.run_count()} * sizeof(CharRun));
  Prefetch(b.paragraphs.data(), size_t{b.paragraph_count()} * sizeof(ParagraphEntry));
  Prefetch(b.chars(), std::min((size_t{b.length} + 1) * sizeof(WCHAR), kTextStart));
}

void NumberStyleSheet(const CEditorInstance* instance) {
  SheetLock lock(instance->style_sheet);
  if (lock.get() != nullptr) NumberStyles(lock.get());
}

}  // namespace

ErrorCode AppendNativePieces(CEditorInstance* instance, uint16_t format, uint32_t options, NativeImage* image,
                             PieceTextScan* text) {
  if (options & save_option::kStyleNumbers) NumberStyleSheet(instance);
  if (options & save_option::kSections) {
    const ErrorCode rc = FreeSectionList(instance);
    if (rc != kOk) return rc;
  }
  std::vector<char> narrow;
  std::vector<uint32_t> offsets;
  BlockWriteCache cache;
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    if (b->next != nullptr) PrefetchBlock(*b->next);
    const ErrorCode rc = AppendPiece(instance, *b, format, options, &narrow, &offsets, &cache, image, text);
    if (rc != kOk) return rc;
  }
  return kOk;
}

namespace {

// Room for the text of every block and its record, with some to spare: a document's image
// then grows in place instead of being copied as it grows.
size_t EstimateImageSize(const CEditorInstance* instance) {
  constexpr size_t kPerRun = 20 + 18 + 50 + 80;
  constexpr size_t kPerParagraph = 6 + 18 + 62 + 32 + 32;
  constexpr size_t kPerPiece = 10 + 18 + 20 + 2 + 2 + 22 + 512;
  size_t n = sizeof(NativeHeader);
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    n += kPerPiece + 2 * size_t{b->length} + kPerRun * b->run_count() + kPerParagraph * b->paragraph_count();
  }
  return n;
}

}  // namespace

ErrorCode FinishNativePiece(NativeImage* image, size_t record_length_at, uint32_t record_length) {
  ImageLock lock(image->handle);
  if (lock.data() == nullptr) return save_error::kImageLock;
  std::memcpy(lock.data() + record_length_at, &record_length, sizeof(record_length));
  CountNativePiece(lock.data());
  return kOk;
}

ErrorCode StartNativeImage(NativeImage* image) {
  size_t at = 0;
  if (GrowNativeImage(image, sizeof(NativeHeader), kErrorImageNoMemory, &at) != kOk) return kErrorImageNoMemory;
  {
    ImageLock lock(image->handle);
    if (lock.data() == nullptr) {
      FreeNativeImage(image);
      return kErrorImageNoMemory;
    }
    const NativeHeader header{kNativeVersion, 0, kNativePieceOffset, 0, 0};
    std::memcpy(lock.data(), &header, sizeof(header));
  }
  return kOk;
}

ErrorCode BuildNativeImage(CEditorInstance* instance, uint16_t format, uint32_t options, NativeImage* image,
                           size_t room_after, PieceTextScan* text) {
  *image = NativeImage{};
  ReserveNativeImage(image, EstimateImageSize(instance) + room_after);
  if (StartNativeImage(image) != kOk) return kErrorImageNoMemory;
  const ErrorCode rc = AppendNativePieces(instance, format, options, image, text);
  if (rc != kOk) FreeNativeImage(image);
  return rc;
}

ErrorCode GetNativeDocumentSize(CEditorInstance* instance, uint64_t* size, HWND owner) {
  *size = sizeof(NativeHeader);
  if (owner != nullptr) {
    NativeImage objects;
    uint16_t count = 0;
    const ErrorCode rc = WriteEmbeddedObjects(instance, owner, 0, nullptr, 0, &objects, &count);
    *size += objects.size;
    FreeNativeImage(&objects);
    if (rc != kOk) {
      *size = 0;
      return rc;
    }
  }
  BlockWriteCache cache;
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    uint32_t record = 0;
    const ErrorCode rc = WriteBlockRecords(instance, b, 1, b->length, kMeasureOptions, nullptr, &record, nullptr, &cache);
    if (rc != kOk) {
      *size = 0;
      return rc;
    }
    *size += record + 2ull * b->length + 10;
  }
  // The trailer too, so that a buffer of this size always holds what a save writes.
  uint64_t trailer = 0;
  const ErrorCode rc = MeasureDocumentSettings(instance, save_option::kDocumentSettings, &trailer);
  *size = rc == kOk ? *size + trailer : 0;
  return rc;
}

}  // namespace qd
