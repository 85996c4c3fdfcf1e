// The native reader: documents, pieces and piece text (see native_reader.h).
#include "io/native_reader.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/worker_pool.h"
#include "edit/selection_positions.h"
#include "fields/host_languages.h"
#include "fields/proofing_marks.h"
#include "format/style_loading.h"
#include "format/style_record.h"
#include "xml/xml_mode.h"
#include "format/style_sheet.h"
#include "io/code_page_text.h"
#include "io/native_block_records.h"
#include "io/native_byte_positions.h"
#include "io/native_document_part.h"
#include "io/native_object_reader.h"
#include "io/native_old_layouts.h"
#include "io/native_probes.h"
#include "io/native_records.h"
#include "io/prepared_pieces.h"
#include "io/native_style_table.h"
#include "io/section_list.h"
#include "objects/object_zorder.h"
#include "qdwin/kernel.h"
#include "render/header_footer_windows.h"
#include "store/char_runs.h"
#include "store/fresh_block_text.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "store/unit_scan.h"
#include "tables/cell_array.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourEmptyRunsCreated = 0x2000;
constexpr uint32_t kEditRangeEndStays = 0x1000;
constexpr uint32_t kEditNoProofingRecheck = 0x1000000;

// The version thresholds of the container.
bool HasWidePieceHeader(uint16_t version) { return version > 205; }
bool HasPieceCount(uint16_t version) { return version > 300; }
bool HasOffsets(uint16_t version) { return version > 419; }
bool HasRecordCodePage(uint16_t version) { return version >= 430; }
bool HasDocumentPart(uint16_t version) { return version >= 610; }
bool HasStyleTable(uint16_t version) { return version >= 900; }

// A block may hold no control character but these (the object placeholder 1 is matched with
// its record by the checker and the object step). Comparisons only, so that the check over a
// whole piece vectorises.
inline uint32_t IsStorableChar(WCHAR c) {
  return static_cast<uint32_t>((c >= 32) | (c == 1) | (c == 2) | (c == 9) | (c == 10) | (c == 11) | (c == 12) | (c == 14) |
                               (c == 31));
}

// Controls are rare (a paragraph mark in some hundred characters): a vector scan passes the
// stretches without one, and only a stretch that holds one is checked unit by unit.
bool AllStorable(const WCHAR* characters, size_t count) {
  size_t at = 0;
  while (count - at >= kScanStretch) {
    at += FirstStretchBelow(characters + at, (count - at) / kScanStretch, 32) * kScanStretch;
    if (count - at < kScanStretch) break;
    if (!IsStorableStretch(characters + at)) return false;
    at += kScanStretch;
  }
  uint32_t storable = 1;
  for (; at < count; ++at) storable &= IsStorableChar(characters[at]);
  return storable != 0;
}

// Whether count units of text (at any address) put in at the offset would leave a block of
// 65535 characters whose last is a paragraph mark: the start of its last, empty paragraph
// would be 65536, which the block's entries cannot hold.
bool EndsFullBlockWithMark(const CTextBlock& block, uint16_t offset, const void* text, size_t count) {
  if (count == 0 || block.length + count != kMaxBlockLength) return false;
  WCHAR last = 0;
  if (offset == block.length) std::memcpy(&last, static_cast<const uint8_t*>(text) + (count - 1) * 2, sizeof(last));
  else last = block.chars()[block.length - 1];
  return last == 10;
}

bool g_fresh_block_road = true;

// A whole piece of UTF-16 text into a fresh block: copied and checked in one pass, with the
// answers of InsertNativeTextChunk.
ErrorCode FillFreshBlock(CEditorInstance* instance, CTextBlock* block, const uint8_t* text, uint32_t length,
                         uint32_t* inserted) {
  *inserted = 0;
  std::u16string copy;
  const auto* characters = reinterpret_cast<const WCHAR*>(text);
  if (reinterpret_cast<uintptr_t>(text) % alignof(WCHAR) != 0) {
    copy.resize(length);
    std::memcpy(copy.data(), text, size_t{length} * 2);
    characters = copy.data();
  }
  bool refused = false;
  const ErrorCode rc = FillFreshTextBlock(instance, block, characters, length, &refused);
  if (refused) return read_error::kBadCharacter;
  if (rc == kOk) *inserted = length;
  return rc;
}

// A ready prepared text of this piece into a fresh block.
ErrorCode FillFreshBlock(CEditorInstance* instance, CTextBlock* block, PreparedText* prepared, uint32_t* inserted) {
  *inserted = 0;
  const ErrorCode rc = FillFreshTextBlock(instance, block, prepared);
  if (rc == kOk) *inserted = prepared->count();
  return rc;
}

template <typename T>
ErrorCode Read(NativeCursor* source, T* value) {
  return ReadNativeMemory(source, value, sizeof(T));
}

// The piece's bytes, checked to lie inside the source, without copying them.
struct PieceBytes {
  uint16_t length = 0;
  uint32_t unit = 1;
  const uint8_t* text = nullptr;
  const uint8_t* record = nullptr;
  uint32_t record_size = 0;
};

ErrorCode TakePiece(NativeCursor* source, uint16_t version, uint16_t block_length, PieceBytes* piece) {
  ErrorCode rc = kOk;
  if (HasWidePieceHeader(version)) {
    rc = ReadPieceHeader(INVALID_HANDLE_VALUE, source, &piece->length, &piece->unit);
  } else {
    rc = Read(source, &piece->length);
  }
  if (rc != kOk) return rc;
  // The block limit is checked before anything is allocated or inserted.
  if (uint32_t{block_length} + piece->length > kMaxBlockLength) return read_error::kPieceTooLong;
  const size_t text_bytes = (size_t{piece->length} + 1) * piece->unit;
  if (source->remaining() < text_bytes) return kErrorReadMemory;
  piece->text = source->at();
  source->position += text_bytes;
  if (HasWidePieceHeader(version)) {
    rc = Read(source, &piece->record_size);
  } else {
    uint16_t size = 0;
    rc = Read(source, &size);
    piece->record_size = size;
  }
  if (rc != kOk) return rc;
  if (source->remaining() < piece->record_size) return kErrorReadMemory;
  piece->record = source->at();
  source->position += piece->record_size;
  return kOk;
}

// The texts of the pieces that a load into an empty document puts into fresh blocks, for
// the workers to prepare beside the read. Only the pieces' bounds are walked here, from a
// copy of the cursor; the read takes each piece again itself. Empty when the read runs alone.
// A walk over every piece is noted in *walked for the walks past the pieces.
std::vector<PreparedPieces::Text> PiecesToPrepare(const NativeReadContext& context, NativeCursor walk,
                                                  uint32_t piece_count, const CTextBlock* first,
                                                  std::optional<WalkedPieces>* walked) {
  std::vector<PreparedPieces::Text> texts;
  if (!g_fresh_block_road || piece_count < 2 || ParallelWidth() < 2) return texts;
  if (!HasWidePieceHeader(context.version) || context.version == 301) return texts;
  if (!IsFreshTextBlock(context.instance, first)) return texts;
  texts.resize(piece_count);
  const size_t from = walk.position;
  uint32_t taken = 0;
  for (; taken < piece_count; ++taken) {
    PieceBytes piece;
    if (TakePiece(&walk, context.version, 0, &piece) != kOk) break;
    const bool even = reinterpret_cast<uintptr_t>(piece.text) % alignof(WCHAR) == 0;
    texts[taken] = {piece.unit == 2 && piece.length > 0 && even ? piece.text : nullptr, piece.length, piece.record,
                    piece.record_size};
  }
  texts.resize(taken);
  if (taken == piece_count) *walked = WalkedPieces{walk.base, from, piece_count, walk.position - from};
  return texts;
}

// Ends a read: the selection at the start, the loaded styles taken over, empty runs and the
// section list cleaned up, the shared header/footer links applied.
void FinishRead(CEditorInstance* instance, StyleSheet* sheet, NativeStyleTable* styles) {
  PlaceSelectionAtDocumentStart(instance);
  if (sheet != nullptr && styles->table.count > 0) (void)MergeLoadedStyles(sheet, styles->table);
  FreeStyleTable(styles);
  if (instance->behaviour_options & kBehaviourEmptyRunsCreated) (void)RemoveEmptyRuns(instance, false);
  (void)FreeSectionList(instance);
  (void)ApplySameAsPreviousLinks(instance);
}

}  // namespace

ErrorCode InsertNativeTextChunk(CEditorInstance* instance, CTextBlock* block, uint16_t offset, const uint8_t* text,
                                uint32_t length, uint32_t unit, uint32_t edit_options, uint32_t code_page,
                                uint32_t* inserted) {
  *inserted = 0;
  if (length == 0) return kOk;
  // UTF-16 text at an even address is inserted from the image itself; other text is copied
  // (8-bit text converted) first.
  std::u16string copy;
  const WCHAR* characters = nullptr;
  size_t count = length;
  if (unit == 1) {
    if (!ConvertToWide(code_page, text, length, &copy)) return read_error::kCodePageEmpty;
    characters = copy.data();
    count = copy.size();
  } else if (reinterpret_cast<uintptr_t>(text) % alignof(WCHAR) == 0) {
    characters = reinterpret_cast<const WCHAR*>(text);
  } else {
    copy.resize(length);
    std::memcpy(copy.data(), text, size_t{length} * 2);
    characters = copy.data();
  }
  if (!AllStorable(characters, count)) return read_error::kBadCharacter;
  if (uint32_t{block->length} + count > kMaxBlockLength) return read_error::kPieceTooLong;
  if (EndsFullBlockWithMark(*block, offset, characters, count)) return read_error::kPieceTooLong;
  const ErrorCode rc =
      InsertDeleteText(instance, block, offset, static_cast<int>(count), characters, true, edit_options);
  if (rc == kOk) *inserted = static_cast<uint32_t>(count);
  return rc;
}

void RunHostCallbacks(CEditorInstance* instance, CTextBlock* block, uint16_t offset, uint32_t inserted) {
  if (inserted == 0) return;
  if (instance->language_callback != nullptr) {
    ErrorCode ignored = kOk;
    (void)ApplyHostLanguages(block, offset + 1, static_cast<int>(inserted), instance->language_callback,
                             instance->top_control_window, &ignored);
  }
  if (instance->check_callback != nullptr) {
    (void)RecheckAfterEdit(block, offset + static_cast<int>(inserted), static_cast<int>(inserted), instance);
  }
}

namespace {

// ReadNativePiece, with the texts prepared beside the read (or null) and this piece's index
// among them.
bool ReadPiece(const NativeReadContext& context, CTextBlock* block, uint16_t offset, NativeCursor* source,
               PreparedPieces* prepared, size_t index, ErrorCode* error) {
  CEditorInstance* instance = context.instance;
  const uint16_t version = context.version;
  PieceBytes piece;
  *error = TakePiece(source, version, block->length, &piece);
  if (*error != kOk) return false;
  // Older records are refused before their text goes in, rather than read misaligned.
  std::vector<uint8_t> converted;
  const uint8_t* record = piece.record;
  size_t record_size = piece.record_size;
  if (version < 420) {
    *error = ConvertOldPieceRecord(piece.record, piece.record_size, version, &converted);
    if (*error != kOk) return false;
    record = converted.data();
    record_size = converted.size();
  }
  PieceRecordView view;
  *error = LocatePieceRecord(record, record_size, &view);
  if (*error != kOk) return false;
  std::vector<uint8_t> text;
  const uint8_t* characters = piece.text;
  if (version == 301) {
    // Version 301 stored the page break as 28.
    text.assign(piece.text, piece.text + (size_t{piece.length} + 1) * piece.unit);
    for (size_t i = 0; i < piece.length; ++i) text[i] = text[i] == 28 ? 12 : text[i];
    characters = text.data();
  }
  uint32_t code_page = 0;
  // Only 8-bit text needs its code page (asking the system whether it knows one is not free).
  if (HasRecordCodePage(version) && piece.unit == 1) {
    code_page = GetNativeDataCodePage(record, record_size, false);
    if (code_page != 0 && !IsValidCodePage(code_page)) code_page = 0;
  }
  std::vector<uint8_t> widened;
  if (piece.unit == 1) {
    *error = WidenBytePositions(characters, piece.length, code_page, view, &widened);
    if (*error == kOk && !widened.empty()) {
      record = widened.data();
      record_size = widened.size();
      *error = LocatePieceRecord(record, record_size, &view);
    }
    if (*error != kOk) return false;
  }
  uint32_t inserted = 0;
  if (piece.unit == 2 && EndsFullBlockWithMark(*block, offset, characters, piece.length)) {
    *error = read_error::kPieceTooLong;
    return false;
  }
  if (g_fresh_block_road && piece.unit == 2 && offset == 0 && IsFreshTextBlock(instance, block)) {
    PreparedText* text = prepared != nullptr ? prepared->Take(index, characters) : nullptr;
    if (text != nullptr && text->count() == piece.length) {
      *error = FillFreshBlock(instance, block, text, &inserted);
    } else {
      *error = FillFreshBlock(instance, block, characters, piece.length, &inserted);
    }
  } else {
    *error = InsertNativeTextChunk(instance, block, offset, characters, piece.length, piece.unit,
                                   kEditRangeEndStays | kEditNoProofingRecheck, code_page, &inserted);
  }
  if (*error != kOk) return false;
  if (HasRecordCodePage(version) && GetBlockRecordTextLength(record, record_size) != static_cast<int32_t>(inserted)) {
    *error = read_error::kTextLength;
    return false;
  }
  view.text_length = inserted;
  const uint32_t result = ReadBlockRecords(context, block, view, offset, read_option::kPiece);
  *error = static_cast<ErrorCode>(result & 0xFFFF);
  if (*error == kStatusDoesNotFit && inserted > 0) {
    (void)InsertDeleteText(instance, block, offset + static_cast<int>(inserted), -static_cast<int>(inserted), nullptr,
                           true, kEditNoProofingRecheck);
  }
  if (*error != kOk) return false;
  if (!block->cells.empty()) (void)MergeTableParts(context.window, block);
  RunHostCallbacks(instance, block, offset, inserted);
  return true;
}

}  // namespace

bool ReadNativePiece(const NativeReadContext& context, CTextBlock* block, uint16_t offset, NativeCursor* source,
                     ErrorCode* error) {
  return ReadPiece(context, block, offset, source, nullptr, 0, error);
}

bool FreshBlockRoadInUse() { return g_fresh_block_road; }

namespace read_testing {
void UseFreshBlockRoad(bool use) { g_fresh_block_road = use; }
}  // namespace read_testing

bool ReadNativeDocument(HWND window, HDC dc, CEditorInstance* instance, NativeCursor* source, uint8_t* settings,
                        int32_t* extent, uint64_t* bytes_read, ErrorCode* error) {
  if (bytes_read != nullptr) *bytes_read = 0;
  if (source == nullptr || source->base == nullptr) {
    *error = read_error::kNoSource;
    return false;
  }
  SheetLock sheet(instance->style_sheet);
  if (extent != nullptr) extent[0] = extent[1] = 0;
  const size_t start = source->position;
  NativeStyleTable styles;
  ValidatedFonts fonts;
  NativeReadContext context{window, dc, instance, 0, nullptr,
                            sheet.get() != nullptr ? sheet.get()->paragraph_root : nullptr, extent, &fonts};
  ErrorCode rc = Read(source, &context.version);
  uint16_t piece_count = 1;
  uint32_t piece_offset = 0;
  uint16_t object_count = 0;
  uint32_t object_offset = 0;
  if (rc == kOk && HasPieceCount(context.version)) rc = Read(source, &piece_count);
  if (rc == kOk && HasOffsets(context.version)) {
    rc = Read(source, &piece_offset);
    if (rc == kOk) rc = Read(source, &object_count);
    if (rc == kOk) rc = Read(source, &object_offset);
  }
  if (rc == kOk && (context.version < kNativeOldestVersion || context.version > kNativeNewestVersion)) {
    rc = read_error::kVersion;
  }
  if (rc == kOk && piece_offset != 0) {
    if (piece_offset > source->size - start) rc = kErrorReadMemory;
    else source->position = start + piece_offset;
  }
  // The workers start on the pieces' texts now, beside the reads of the style table and the
  // settings, which leave the cursor where the pieces begin.
  std::optional<PreparedPieces> prepared;
  std::optional<WalkedPieces> walked;
  if (rc == kOk) {
    const std::vector<PreparedPieces::Text> texts =
        PiecesToPrepare(context, *source, piece_count, instance->first_block, &walked);
    if (!texts.empty()) {
      prepared.emplace(texts);
      prepared->Start();
    }
  }
  if (rc == kOk && HasStyleTable(context.version)) {
    rc = ReadStyleTable(INVALID_HANDLE_VALUE, source, piece_count, object_count, &styles,
                        walked.has_value() ? &*walked : nullptr);
    if (styles.table.count > 0 && IsXmlDocumentBound(instance)) ReadStyleRecordXmlFlags(styles.records, &styles.table);
    if (styles.table.count > 0) context.styles = &styles.table;
  }
  uint64_t section_part = 0;
  if (rc == kOk && HasDocumentPart(context.version)) {
    rc = ReadDocumentSettings(window, *source, piece_count, object_count, context.version, instance, &section_part,
                              walked.has_value() ? &*walked : nullptr);
  }
  if (rc == kOk) {
    PreparedPieces* texts = prepared.has_value() ? &*prepared : nullptr;
    CTextBlock* block = instance->first_block;
    for (uint32_t i = 0; rc == kOk && i < piece_count; ++i) {
      if (texts != nullptr) texts->Prefetch(i + 1);
      if (!ReadPiece(context, block, 0, source, texts, i, &rc)) break;
      // Every block but the last ends with a paragraph mark; an image that would break that is
      // refused rather than read into a document the store does not hold.
      if (i + 1 < piece_count && (block->length == 0 || block->chars()[block->length - 1] != 10)) {
        rc = read_error::kPieceWithoutMark;
        break;
      }
      if (i + 1 < piece_count) {
        rc = InsertTextBlock(instance, block, 0, block, 0, 0);
        if (rc == kOk) block = block->next;
      }
    }
  }
  prepared.reset();  // the workers stopped, and the texts not taken let go
  if (rc == kOk && object_count != 0) {
    // The positioned objects' records follow the pieces, where the header says.
    if (object_offset != 0) {
      if (object_offset > source->size - start) rc = kErrorReadMemory;
      else source->position = start + object_offset;
    }
    if (rc == kOk) rc = ReadEmbeddedObjects(context, source, object_count, context.version);
    if (rc == kOk) NormalizeZOrders(window);
  }
  if (rc == kOk && HasDocumentPart(context.version)) rc = ReadDocumentTrailer(window, instance, source, settings);
  if (rc == kOk && context.styles != nullptr && sheet.get() != nullptr &&
      !ResolveLoadedStyles(sheet.get(), context.styles)) {
    rc = read_error::kStyleTable;
  }
  if (rc == kOk && HasDocumentPart(context.version)) {
    if (source->remaining() < section_part) rc = kErrorReadMemory;
    else source->position += static_cast<size_t>(section_part);
  }
  FinishRead(instance, sheet.get(), &styles);
  *error = rc;
  if (rc != kOk) return false;
  if (bytes_read != nullptr) *bytes_read = source->position - start;
  return true;
}

}  // namespace qd
