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

// More pieces in the header of the locked image.
void CountNativePieces(uint8_t* image, size_t pieces) {
  NativeHeader header;
  std::memcpy(&header, image, sizeof(header));
  header.piece_count = static_cast<uint16_t>(header.piece_count + pieces);
  std::memcpy(image, &header, sizeof(header));
}

// Asks for memory ahead of its use, so that its reads overlap the work before.
void Prefetch(const void* data, size_t bytes) {
  const auto* p = static_cast<const char*>(data);
  for (size_t k = 0; k < bytes; k += 64) __builtin_prefetch(p + k);
}

// The copy asks for the rest of the text as it goes (see CopyAndScanWideText).
constexpr size_t kTextStart = 2048;

// One piece: planned, then written, counted and checked.
struct PlannedPiece {
  const CTextBlock* block = nullptr;
  size_t at = 0;              // the piece's offset in the image
  size_t narrow_at = 0;       // 8-bit: where its text lies in the converted texts
  uint32_t units = 0;         // text units
  uint32_t record = 0;        // the record's length
  uint16_t section_in = 0;    // the section index the check carries into it
  // Answers of the write.
  ErrorCode rc = kOk;
  bool allowed = true;  // its text holds only characters the format allows
  bool checked = false;
  PieceTextCounts counts;
  WrittenPieceAnswer answer;

  size_t TextBytes(bool wide) const { return (size_t{units} + 1) * (wide ? 2 : 1); }
  size_t Bytes(bool wide) const { return 4 + TextBytes(wide) + 4 + size_t{record}; }
};

// What the writes of one image's pieces share.
struct PieceWrite {
  bool wide = true;
  bool counting = false;  // the text is counted (and the piece checked) as it is written
  uint16_t version = 0;
  uint32_t record_options = 0;
  uint8_t* image = nullptr;
  const char* narrow = nullptr;
  const BlockWriteCache* cache = nullptr;
};

void WritePiece(const PieceWrite& w, size_t index, PlannedPiece* piece) {
  const CTextBlock& b = *piece->block;
  uint8_t* out = w.image + piece->at;
  const size_t text_bytes = piece->TextBytes(w.wide);
  if (w.wide) Prefetch(b.chars(), std::min(size_t{b.length} * sizeof(WCHAR), kTextStart));
  const uint32_t header = piece->units | (w.wide ? uint32_t{kPieceWideText} << 16 : 0u);
  std::memcpy(out, &header, sizeof(header));
  // Counted as it is copied rather than read again by the check.
  const auto units = static_cast<uint16_t>(piece->units);
  if (w.wide && w.counting) {
    piece->allowed = CopyAndScanWideText(out + 4, reinterpret_cast<const uint8_t*>(b.chars()), units, &piece->counts);
  } else if (w.wide) {
    std::memcpy(out + 4, b.chars(), size_t{b.length} * 2);
  } else if (units > 0) {
    std::memcpy(out + 4, w.narrow + piece->narrow_at, units);
  }
  std::memset(out + 4 + text_bytes - (w.wide ? 2 : 1), 0, w.wide ? 2 : 1);  // the terminator
  std::memcpy(out + 4 + text_bytes, &piece->record, sizeof(piece->record));
  if (w.counting && !w.wide) piece->allowed = ScanPieceText(out + 4, units, 1, &piece->counts);
  piece->rc = WritePlannedSlot(*w.cache, index, w.record_options, out + 4 + text_bytes + 4, piece->record);
  // Checked here, while the piece is in the cache, rather than read again by the image's check.
  if (piece->rc != kOk || !w.counting || !piece->allowed) return;
  CheckPieceAlone(w.version, out, piece->Bytes(w.wide), piece->counts, piece->section_in, &piece->answer);
  piece->checked = true;
}

// Plans every piece in document order, growing nothing: sizes, offsets and the records, whose
// fonts, formats and section list the pieces share.
ErrorCode PlanPieces(CEditorInstance* instance, uint16_t format, uint32_t record_options, size_t image_at,
                     uint16_t section_in, BlockWriteCache* cache, std::vector<char>* narrow,
                     std::vector<PlannedPiece>* pieces, size_t* total) {
  const bool wide = format != kFormatOlderNative;
  std::vector<char> text;
  std::vector<uint32_t> offsets;
  *total = 0;
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    if (b->next != nullptr) {
      Prefetch(b->next->runs.data(), size_t{b->next->run_count()} * sizeof(CharRun));
      Prefetch(b->next->paragraphs.data(), size_t{b->next->paragraph_count()} * sizeof(ParagraphEntry));
    }
    PlannedPiece piece;
    piece.block = b;
    piece.units = b->length;
    if (!wide) {
      const ErrorCode rc = EightBitText(*b, &text, &offsets);
      if (rc != kOk) return rc;
      piece.narrow_at = narrow->size();
      piece.units = static_cast<uint32_t>(text.size());
      narrow->insert(narrow->end(), text.begin(), text.end());
    }
    const size_t slot = pieces->size();
    const ErrorCode rc = PlanBlockRecordsInto(instance, b, record_options,
                                              !wide && !offsets.empty() ? offsets.data() : nullptr, cache, slot,
                                              &piece.record);
    if (rc != kOk) return rc;
    piece.at = image_at + *total;
    piece.section_in = section_in;
    section_in = PlannedLastSection(*cache, slot, section_in);
    *total += piece.Bytes(wide);
    pieces->push_back(piece);
  }
  return kOk;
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
  PieceWrite w;
  w.wide = format != kFormatOlderNative;
  w.counting = text != nullptr && text->complete;
  w.record_options = options | (w.wide ? 0u : save_option::kOlderNative);
  BlockWriteCache cache;
  std::vector<char> narrow;
  std::vector<PlannedPiece> pieces;
  size_t total = 0;
  ErrorCode rc = PlanPieces(instance, format, w.record_options, image->size, text != nullptr ? text->last_section : 0,
                            &cache, &narrow, &pieces, &total);
  if (rc != kOk || pieces.empty()) return rc;
  // Every byte of every piece is written below: the pieces need not be zeroed first.
  size_t at = 0;
  rc = GrowNativeImageToFill(image, total, save_error::kImageMemory, &at);
  if (rc != kOk) return rc;
  ImageLock lock(image->handle);
  if (lock.data() == nullptr) return save_error::kImageLock;
  std::memcpy(&w.version, lock.data(), sizeof(w.version));
  w.image = lock.data();
  w.narrow = narrow.data();
  w.cache = &cache;
  // On the saving thread: the save is mostly a copy of what lies in this processor's caches,
  // too short to gain from waking workers, whose caches the text and image would then cross.
  for (size_t i = 0; i < pieces.size(); ++i) WritePiece(w, i, &pieces[i]);
  // In image order, as one piece after another would have left them.
  for (const PlannedPiece& p : pieces) {
    if (p.rc != kOk) return p.rc;
    if (text == nullptr) continue;
    const bool counting = text->complete;
    if (counting && p.allowed) text->pieces.push_back(p.counts);
    else if (counting) text->complete = false;
    AddWrittenPiece(w.version, w.image + p.at, p.Bytes(w.wide), p.checked ? &p.answer : nullptr, text);
  }
  CountNativePieces(w.image, pieces.size());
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
  CountNativePieces(lock.data(), 1);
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
