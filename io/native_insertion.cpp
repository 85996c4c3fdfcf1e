/*
 * Puts the contents of a native image into a document at the caret, and copies such an image out
 * of a file or host memory. WalkNativeImage reads the header into a NativeImageFacts and steps
 * over the pieces; measuring, checking and inserting all start from those facts. InsertNativeData
 * finishes its checks before it touches the document, then reads styles and settings, inserts the
 * pieces one by one, and finally joins tables, adds objects, merges styles and relinks formulas.
 * The caret is the state the steps share: each piece goes in where the one before left it. An
 * Insertion carries the reading context, options and running character count between them.
 */
#include "io/native_insertion.h"

#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "edit/deleting.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "edit/selection_bits.h"
#include "format/style_application.h"
#include "format/style_loading.h"
#include "format/style_sheet.h"
#include "io/file_position.h"
#include "io/native_block_records.h"
#include "io/native_byte_positions.h"
#include "io/native_byte_reader.h"
#include "io/native_document_part.h"
#include "io/native_object_reader.h"
#include "io/native_object_records.h"
#include "io/native_old_layouts.h"
#include "io/native_probes.h"
#include "io/native_reader.h"
#include "io/native_records.h"
#include "io/native_size_walkers.h"
#include "io/native_style_table.h"
#include "io/section_list.h"
#include "objects/object_zorder.h"
#include "render/header_footer_windows.h"
#include "store/block_split.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/table_announcements.h"
#include "tables/formula_links.h"
#include "tables/recalc_queue.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

constexpr uint16_t kFirstInsertableVersion = 411;
constexpr uint16_t kFirstCopyableVersion = 411;
// Only these caller options reach ReadBlockRecords. Tracking and the mark after a piece are
// handled in InsertPiece, which also adds kLaterPiece itself for every piece but the first.
constexpr uint32_t kReadOptionMask = insert_option::kLastParagraphFormat | insert_option::kValidateFonts |
                                     insert_option::kNewFieldIds | insert_option::kTakeSections |
                                     insert_option::kNewTables;
constexpr uint32_t kTextEditFlags = edit_flags::kRangeEndStays | edit_flags::kNoProofingRecheck;

// Images up to version 300 state no count and are read as holding exactly one piece.
bool HasPieceCount(uint16_t version) { return version > 300; }
// From version 420 on the header says where the pieces start; before that they follow directly
// behind the header fields just read.
bool HasOffsets(uint16_t version) { return version > 419; }
bool HasRecordCodePage(uint16_t version) { return version >= 430; }
bool HasDocumentPart(uint16_t version) { return version >= 610; }
bool HasStyleTable(uint16_t version) { return version >= 900; }

// Error in the high word, status in the low one: error 5 with status 2 gives 0x00050002.
// InsertNativeData uses status 0 for a refusal before any change, 1 when no text went in, and 2
// once a mark or a piece did.
uint32_t Result(ErrorCode rc, uint32_t status) { return (uint32_t{rc} << 16) | status; }

// A caret behind one of these already stands at a fresh start, so a leading table needs no mark
// before it. 10 is the mark InsertParagraphMark inserts.
bool IsBreak(WCHAR c) { return c == 10 || c == 11 || c == 12 || c == 14; }

// The piece at the cursor, located within the image; the cursor moves behind it.
ErrorCode NextPiece(NativeCursor* cursor, PieceView* piece) {
  // On failure the cursor keeps its place. The view points into the image itself, so the image
  // must outlive it; callers also step back 4 bytes from its text to reach the piece's start.
  if (!LocatePiece(cursor->at(), cursor->remaining(), piece)) return kErrorReadMemory;
  cursor->position += piece->size;
  return kOk;
}

// The byte length of the image at data: header, pieces, objects and, from version 610 on,
// the trailer and the section part.
ErrorCode MeasureNativeImage(const uint8_t* data, size_t size, uint64_t* length) {
  *length = 0;
  NativeImageFacts facts;
  ErrorCode rc = WalkNativeImage(data, size, &facts);
  if (rc != kOk) return rc;
  // The walk lets versions from 206 through, so copying needs this bound of its own: 410 is
  // refused, 411 is the first accepted.
  if (facts.version <= 410) return insert_error::kOldImageCopy;
  NativeCursor cursor = MakeNativeCursor(data, size);
  cursor.position = facts.piece_offset;
  uint64_t pieces = 0;
  rc = GetPiecesAndObjectsSize(INVALID_HANDLE_VALUE, &cursor, facts.piece_count, facts.object_count, &pieces);
  if (rc != kOk) return rc;
  uint64_t total = facts.piece_offset + pieces;
  // Without a document part the image ends 4 bytes short of the sum: a piece offset of 20 and 104
  // bytes of pieces and objects give a length of 120, which the buffer must hold.
  if (!HasDocumentPart(facts.version)) {
    *length = total - 4;
    return total - 4 <= size ? kOk : kErrorReadMemory;
  }
  uint32_t trailer = 0;
  if (!ReadAt(data, size, static_cast<size_t>(total), &trailer)) return kErrorReadMemory;
  // The trailer's length does not count its own 4 bytes, so they are added here. The sum is 64
  // bits wide, so a huge stated length cannot wrap it into a small one.
  total += 4 + uint64_t{trailer};
  uint16_t sections = 0;
  if (!ReadAt(data, size, static_cast<size_t>(total), &sections)) return kErrorReadMemory;
  total += 2;
  for (uint16_t i = 0; i < sections; ++i) {
    uint32_t record = 0;
    // Unlike the trailer's, a section record's length includes its own 4 bytes. A value below 4 is
    // therefore invalid, and the total moves on by the record alone: records of 4 and 30 bytes add
    // 34.
    if (!ReadAt(data, size, static_cast<size_t>(total), &record) || record < 4) return kErrorReadMemory;
    total += record;
  }
  // The loop proves only that each length field can be read; the last record's body, or a trailer
  // with no sections behind it, is held against the buffer here.
  if (total > size) return kErrorReadMemory;
  *length = total;
  return kOk;
}

// Takes just the measured length, so bytes behind the image in the source are left out. On success
// the caller owns the handle; on failure the copy holds none.
ErrorCode CopyBytes(const uint8_t* data, size_t size, NativeImage* copy) {
  uint64_t length = 0;
  const ErrorCode rc = MeasureNativeImage(data, size, &length);
  if (rc != kOk) return rc;
  copy->handle = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(length));
  if (copy->handle == nullptr) return insert_error::kImageCopyNoMemory;
  ImageLock lock(copy->handle);
  if (lock.data() == nullptr) {
    FreeNativeImage(copy);
    return insert_error::kImageCopyNoMemory;
  }
  std::memcpy(lock.data(), data, static_cast<size_t>(length));
  copy->size = static_cast<size_t>(length);
  return kOk;
}

ErrorCode InsertParagraphMark(CEditorInstance* instance, uint32_t options) {
  const WCHAR mark = 10;
  CTextBlock* block = instance->caret.block;
  const uint16_t offset = instance->caret.offset;
  // One more character would pass the block's limit, so a full block is refused before the edit
  // and the caret stays put.
  if (block->length >= kMaxBlockLength) return read_error::kPieceTooLong;
  const ErrorCode rc = InsertDeleteText(instance, block, offset, 1, &mark, true, options & insert_option::kTracked);
  if (rc == kOk) PlaceCaretAndAnchor(instance, block, static_cast<uint16_t>(offset + 1));
  return rc;
}

// Lives for one InsertNativeData call. The options are a private copy that may gain bits on the
// way, and the count later tells how far before the caret the inserted range begins.
struct Insertion {
  NativeReadContext context;
  uint32_t options;
  uint32_t code_page;
  uint32_t inserted;  // characters, marks included
};

// One piece at the caret: its text, then its record. On an error its text is taken out again.
ErrorCode InsertPiece(Insertion* insertion, const PieceView& piece, bool first) {
  CEditorInstance* instance = insertion->context.instance;
  CTextBlock* block = instance->caret.block;
  const uint16_t offset = instance->caret.offset;
  std::vector<uint8_t> converted;
  const uint8_t* record = piece.record;
  size_t record_size = piece.record_length;
  const uint16_t version = insertion->context.version;
  // Records from before version 420 are rewritten to the newer layout first. The buffer is
  // declared outside this branch because the record pointer refers to it until the piece has been
  // read.
  if (version < 420) {
    const ErrorCode rc = ConvertOldPieceRecord(piece.record, piece.record_length, version, &converted);
    if (rc != kOk) return rc;
    record = converted.data();
    record_size = converted.size();
  }
  PieceRecordView view;
  ErrorCode rc = LocatePieceRecord(record, record_size, &view);
  if (rc != kOk) return rc;
  std::vector<uint8_t> widened;
  // With 8-bit text the record's positions count bytes, while the document counts characters:
  // behind one double-byte character, byte position 2 becomes character position 1. An empty
  // result means the record can be used as it stands; otherwise the view must be located again in
  // the new buffer.
  if (piece.unit == 1) {
    rc = WidenBytePositions(piece.text, piece.length, insertion->code_page, view, &widened);
    if (rc == kOk && !widened.empty()) {
      record = widened.data();
      record_size = widened.size();
      rc = LocatePieceRecord(record, record_size, &view);
    }
    if (rc != kOk) return rc;
  }
  uint32_t inserted = 0;
  rc = InsertNativeTextChunk(instance, block, offset, piece.text, piece.length, piece.unit,
                             kTextEditFlags | (insertion->options & insert_option::kTracked), insertion->code_page,
                             &inserted);
  if (rc != kOk) return rc;
  const uint32_t options = (insertion->options & kReadOptionMask) | (first ? 0u : insert_option::kLaterPiece);
  // The record's own text length must equal what really went in, or its runs and paragraphs would
  // be laid over the wrong characters. This can be checked only now, as 8-bit text may shrink on
  // conversion.
  if (GetBlockRecordTextLength(record, record_size) != static_cast<int32_t>(inserted)) {
    rc = insert_error::kPieceLengthMismatch;
  } else {
    view.text_length = inserted;
    const uint32_t read = ReadBlockRecords(insertion->context, block, view, offset, options);
    rc = static_cast<ErrorCode>(read & 0xFFFF);
  }
  if (rc != kOk) {
    // A negative count deletes backwards from the end: with offset 10 and 5 characters inserted, 5
    // are removed before position 15. The tracking flag is not passed on here.
    if (inserted > 0) {
      (void)InsertDeleteText(instance, block, offset + static_cast<int>(inserted), -static_cast<int>(inserted),
                             nullptr, true, edit_flags::kNoProofingRecheck);
    }
    return rc;
  }
  // The caret moves behind the new text before the host is called and before merge flags are
  // fixed, since the latter step advances the caret from this place.
  PlaceCaretAndAnchor(instance, block, static_cast<uint16_t>(offset + inserted));
  RunHostCallbacks(instance, block, offset, inserted);
  insertion->inserted += inserted;
  if (!block->cells.empty()) {
    // Marks given to first-row cells lie in the inserted text, before the caret.
    const int added = FixFirstRowMergeFlags(instance, block);
    if (added > 0) {
      PlaceCaretAndAnchor(instance, block, static_cast<uint16_t>(instance->caret.offset + added));
      insertion->inserted += static_cast<uint32_t>(added);
    }
  }
  // kNoMarkAfterPiece wins when both options are set, and a piece that already ends with a break
  // gets no second one.
  const bool add_mark = (insertion->options & insert_option::kMarkAfterPiece) != 0 &&
                        (insertion->options & insert_option::kNoMarkAfterPiece) == 0 &&
                        !NativeTextEndsWithBreak(piece.text - 4, piece.size);
  if (add_mark) {
    rc = InsertParagraphMark(instance, insertion->options);
    if (rc != kOk) return rc;
    insertion->options |= insert_option::kMarkAdded;
    ++insertion->inserted;
  }
  // Splitting comes last and can leave the caret in another block, which is why the next piece
  // takes its block and offset from the caret again.
  return SplitWhileOvergrown(instance);
}

// The formulas of the inserted range are linked again when it brought formulas or moved
// cells; otherwise the cell at the caret waits for recalculation.
void RelinkInsertedFormulas(CEditorInstance* instance, int cells_before, uint32_t inserted, uint32_t options) {
  constexpr uint32_t kRedrawFormulaCells = 0x4000000;
  constexpr uint32_t kQueueRelinked = 0x80000000;
  const bool read_formulas = (instance->layout_request_bits & kRedrawFormulaCells) != 0;
  // The count taken before is 0 if the document had no formula cells then, so once the insertion
  // brings the first ones, its cells count as a change.
  const bool moved = (instance->style_options & kStyleHasFormulaCells) != 0 && CountAllTableCells(instance) != cells_before;
  if (read_formulas || moved) {
    const int32_t caret = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
    // The caret stands behind the insertion, so the range reaches back from it: caret 120 with 20
    // inserted gives 100 to 120. The lower end is held at 0.
    const int32_t start = std::max<int32_t>(0, caret - static_cast<int32_t>(inserted));
    RebuildFormulaLinksInRange(instance, start, caret, (options & kQueueRelinked) != 0, nullptr);
  } else {
    QueueCellRecalc(instance, instance->caret.block, instance->caret.offset, false);
  }
}

// Inserted tables join the parts they continue, and the new ones are announced.
void JoinInsertedTables(HWND window, CEditorInstance* instance) {
  // Every block is visited, because the insertion may have been split over several. Parts are
  // merged before the new tables are announced.
  for (CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    if (!b->cells.empty()) (void)MergeTableParts(nullptr, b);
  }
  (void)AnnounceNewTables(window);
}

// The first piece's code page when it names one the system knows; else the system's.
uint32_t ImageCodePage(const NativeImageFacts& facts, const uint8_t* data, size_t size) {
  // 0 is the system's own code page, returned whenever the image names none that can be used.
  if (!HasRecordCodePage(facts.version) || facts.piece_count == 0) return 0;
  NativeCursor cursor = MakeNativeCursor(data, size);
  cursor.position = facts.piece_offset;
  PieceView piece;
  if (NextPiece(&cursor, &piece) != kOk) return 0;
  const uint32_t code_page = GetNativeDataCodePage(piece.record, piece.record_length, false);
  return code_page != 0 && IsValidCodePage(code_page) ? code_page : 0;
}

}  // namespace

// A maximum of 0 means no limit. The sum is taken in 64 bits so that it cannot overflow: length
// 90, 10 removed and 20 added fits a maximum of 100, while 21 added does not.
bool FitsMaximumLength(const CEditorInstance* instance, int32_t removed, uint32_t added) {
  if (instance->max_length == 0) return true;
  return int64_t{instance->document_length} - removed + added <= int64_t{instance->max_length};
}

// Gives 0 when there is no selection; the ordered range keeps the difference from being negative.
int32_t SelectedLength(const CEditorInstance* instance) {
  SelectionRange range;
  (void)GetOrderedSelection(instance, &range, 0);
  if (range.block_a == nullptr || range.block_b == nullptr) return 0;
  return PositionInDocument(instance, range.block_b, range.offset_b) -
         PositionInDocument(instance, range.block_a, range.offset_a);
}

uint32_t DeleteSelectionBeforeInsertion(HWND window, CEditorInstance* instance, uint32_t flags) {
  if (instance->behaviour_options & selection_bits::kBehaviourReadOnlyControl) {
    BeepForRefusal(instance);
    return 0;
  }
  return DeleteSelectionForInsert(window, instance, flags);
}

ErrorCode WalkNativeImage(const uint8_t* data, size_t size, NativeImageFacts* facts) {
  *facts = NativeImageFacts{};
  NativeCursor cursor = MakeNativeCursor(data, size);
  ErrorCode rc = ReadNativeMemory(&cursor, &facts->version, sizeof(facts->version));
  // These two defaults, one piece starting right behind the fields read so far, stand for older
  // versions; newer ones overwrite them from the header.
  facts->piece_count = 1;
  if (rc == kOk && HasPieceCount(facts->version)) rc = ReadNativeMemory(&cursor, &facts->piece_count, 2);
  facts->piece_offset = static_cast<uint32_t>(cursor.position);
  if (rc == kOk && HasOffsets(facts->version)) {
    rc = ReadNativeMemory(&cursor, &facts->piece_offset, 4);
    if (rc == kOk) rc = ReadNativeMemory(&cursor, &facts->object_count, 2);
    if (rc == kOk && facts->object_count != 0) rc = ReadNativeMemory(&cursor, &facts->object_offset, 4);
  }
  if (rc != kOk) return rc;
  if (facts->version < kNativeOldestVersion || facts->version > kNativeNewestVersion) return read_error::kVersion;
  // Images before 206 have no wide piece header; they are neither inserted nor copied.
  if (facts->version <= 205) return insert_error::kNativeTooOld;
  // The offset comes from the image, so it is compared with the size before the cursor jumps
  // there.
  if (facts->piece_offset > size) return kErrorReadMemory;
  cursor.position = facts->piece_offset;
  for (uint32_t i = 0; i < facts->piece_count; ++i) {
    PieceView piece;
    rc = NextPiece(&cursor, &piece);
    if (rc != kOk) return rc;
    // Units are added up, which for 8-bit pieces means bytes; double-byte text thus counts for
    // more than it will insert.
    facts->characters += piece.length;
  }
  // Without an offset of their own the objects follow the pieces.
  if (facts->object_count != 0 && facts->object_offset == 0) facts->object_offset = static_cast<uint32_t>(cursor.position);
  return kOk;
}

ErrorCode CheckInsertableNativeVersion(uint16_t version) {
  return version < kFirstInsertableVersion ? insert_error::kNativeTooOld : kOk;
}

ErrorCode CheckInsertableImage(const uint8_t* data, size_t size, const NativeImageFacts& facts) {
  // The positioned objects' records must lie whole inside the image.
  size_t at = facts.object_offset;
  // Version 420 has a shorter head of 26 bytes; the zeroed record leaves the fields it lacks at 0.
  // Comparing the offset with the size first keeps the subtraction from wrapping.
  for (uint32_t i = 0; i < facts.object_count; ++i) {
    EmbeddedObjectRecord head{};
    const size_t head_size = facts.version == 420 ? 26 : sizeof(head);
    if (at > size || size - at < head_size) return kErrorReadMemory;
    std::memcpy(&head, data + at, head_size);
    if (size - at - head_size < head.length_after_head) return kErrorReadMemory;
    at += head_size + head.length_after_head;
  }
  // Every record must walk inside its stated length; what a record says is checked as its
  // piece goes in.
  NativeCursor cursor = MakeNativeCursor(data, size);
  // A trial run of the conversion and locating InsertPiece will do, so that a malformed record is
  // found before the document changes.
  cursor.position = facts.piece_offset;
  std::vector<uint8_t> converted;
  for (uint32_t i = 0; i < facts.piece_count; ++i) {
    PieceView piece;
    ErrorCode rc = NextPiece(&cursor, &piece);
    const uint8_t* record = piece.record;
    size_t record_size = piece.record_length;
    if (rc == kOk && facts.version < 420) {
      rc = ConvertOldPieceRecord(piece.record, piece.record_length, facts.version, &converted);
      record = converted.data();
      record_size = converted.size();
    }
    PieceRecordView view;
    if (rc == kOk) rc = LocatePieceRecord(record, record_size, &view);
    if (rc != kOk) return rc;
  }
  return kOk;
}

ErrorCode CopyNativeImage(HANDLE file, const void* memory, NativeImage* copy) {
  *copy = NativeImage{};
  if (file != INVALID_HANDLE_VALUE && file != nullptr) {
    // Reading takes the file to its end, so the position is set afterwards: just behind the image
    // on success (start 100 and 400 bytes give 500), back at the start on failure.
    const uint64_t start = GetFilePosition(file);
    std::vector<uint8_t> bytes;
    if (!ReadRestOfFile(file, &bytes)) {
      (void)SetFilePosition(file, start);
      return insert_error::kImageCopyReadFailed;
    }
    ErrorCode rc = CopyBytes(bytes.data(), bytes.size(), copy);
    if (rc == kErrorReadMemory) rc = insert_error::kImageCopyReadFailed;  // the file ends inside the image
    (void)SetFilePosition(file, rc == kOk ? start + copy->size : start);
    return rc;
  }
  // Host memory is read only as far as its block reaches.
  HGLOBAL block = memory != nullptr ? GlobalHandle(memory) : nullptr;
  // Only a pointer that belongs to a global memory block is accepted, as the block's size is the
  // sole bound on reading. The size is counted from the pointer, so it must be the block's
  // beginning.
  if (block == nullptr) return kErrorReadMemory;
  return CopyBytes(static_cast<const uint8_t*>(memory), GlobalSize(block), copy);
}

uint32_t InsertNativeData(HWND window, HDC dc, CEditorInstance* instance, const uint8_t* data, size_t size,
                          uint32_t options, uint32_t* count) {
  static_assert(kFirstCopyableVersion == kFirstInsertableVersion);
  *count = 0;
  NativeImageFacts facts;
  ErrorCode rc = WalkNativeImage(data, size, &facts);
  if (rc == kOk) rc = CheckInsertableImage(data, size, facts);
  if (rc != kOk) return Result(rc, 0);
  // Going over the limit is a refusal, not an error: the result is kOk with status 0 and a count
  // of 0. Nothing is subtracted for a selection, so one to be replaced must be deleted beforehand.
  if (!FitsMaximumLength(instance, 0, facts.characters)) {
    BeepForRefusal(instance);
    return Result(kOk, 0);
  }
  const int cells_before = (instance->style_options & kStyleHasFormulaCells) != 0 ? CountAllTableCells(instance) : 0;
  // Held until the function returns, because the reading context keeps a pointer to the sheet's
  // paragraph root.
  SheetLock sheet(instance->style_sheet);
  NativeCursor pieces = MakeNativeCursor(data, size);
  pieces.position = facts.piece_offset;
  NativeStyleTable styles;
  ValidatedFonts fonts;
  Insertion insertion{{window, dc, instance, facts.version, nullptr,
                       sheet.get() != nullptr ? sheet.get()->paragraph_root : nullptr, nullptr, &fonts},
                      options, ImageCodePage(facts, data, size), 0};
  if (HasStyleTable(facts.version)) {
    // Reads through a copy of the cursor, so that `pieces` still stands at the first piece for the
    // steps below.
    NativeCursor at = pieces;
    rc = ReadStyleTable(INVALID_HANDLE_VALUE, &at, facts.piece_count, facts.object_count, &styles);
    if (styles.table.count > 0) insertion.context.styles = &styles.table;
  }
  uint64_t section_part = 0;
  if (rc == kOk && HasDocumentPart(facts.version)) {
    rc = ReadDocumentSettings(window, pieces, facts.piece_count, facts.object_count, facts.version, instance,
                              &section_part);
  }
  // An empty document has no sections of its own text to keep, so it takes the image's even when
  // the caller did not ask.
  if (instance->document_length == 0) insertion.options |= insert_option::kTakeSections;
  uint32_t status = 1;
  if (rc == kOk && facts.piece_count > 0) {
    NativeCursor first = pieces;
    PieceView piece;
    // Data that begins with a table starts a paragraph of its own.
    const CaretPosition caret = instance->caret;
    // Only peeks at the first piece through a cursor of its own. The offset test must come before
    // the look at the preceding character, which does not exist at a block's start.
    if (NextPiece(&first, &piece) == kOk && NativeDataStartsNewParagraph(piece.text - 4, piece.size) &&
        caret.offset > 0 && !IsBreak(caret.block->chars()[caret.offset - 1])) {
      rc = InsertParagraphMark(instance, options);
      if (rc == kOk) {
        ++insertion.inserted;
        status = 2;
      }
    }
  }
  NativeCursor cursor = pieces;
  for (uint32_t i = 0; rc == kOk && i < facts.piece_count; ++i) {
    PieceView piece;
    rc = NextPiece(&cursor, &piece);
    if (rc != kOk) break;
    // A piece that would take the block past its limit is left out, and so is the rest.
    if (uint32_t{instance->caret.offset} + piece.length > kMaxBlockLength) break;
    // When the limit above ends the loop, the error code is still kOk, so a shortened insertion
    // reports success and only the count shows the difference.
    rc = InsertPiece(&insertion, piece, i == 0);
    if (rc == kOk) status = 2;
  }
  // Judged by status rather than by the error code: pieces inserted before a failure stay in the
  // document and their tables need joining all the same.
  if (status == 2) JoinInsertedTables(window, instance);
  // The image's positioned objects come along, at their places on the page.
  if (rc == kOk && facts.object_count != 0) {
    NativeCursor objects = MakeNativeCursor(data, size);
    objects.position = facts.object_offset;
    rc = ReadEmbeddedObjects(insertion.context, &objects, facts.object_count, facts.version);
    if (rc == kOk) NormalizeZOrders(window);
  }
  // The loaded styles are merged only after the pieces and objects have been read against them,
  // and resolved before that; any earlier error leaves the sheet without them.
  if (rc == kOk && insertion.context.styles != nullptr && sheet.get() != nullptr) {
    if (!ResolveLoadedStyles(sheet.get(), insertion.context.styles)) rc = read_error::kStyleTable;
    else (void)MergeLoadedStyles(sheet.get(), *insertion.context.styles);
  }
  // The merge was the last reader of this table. Errors do not return early above, so the table is
  // released on those paths too.
  FreeStyleTable(&styles);
  if (status == 2) {
    // Restyling runs even after an error, but its own error is reported only if there was none
    // before.
    const ErrorCode restyle = ReapplyStyles(instance, instance->caret.block);
    if (rc == kOk) rc = restyle;
  }
  // Whatever happened, the sections read for the pieces are given back.
  (void)FreeSectionList(instance);
  (void)ApplySameAsPreviousLinks(instance);
  // After an error the count stays 0 although text may remain, so the relinking below takes the
  // running count instead.
  if (rc == kOk) *count = insertion.inserted;
  if (status == 2) RelinkInsertedFormulas(instance, cells_before, insertion.inserted, options);
  return Result(rc, status);
}

}  // namespace qd
