// The size walkers of the native format (see native_size_walkers.h).
#include "io/native_size_walkers.h"

namespace qd {
namespace {

// Steps over variable records: each is a fixed head plus a u32 length read at an offset.
uint64_t SumVariable(const uint8_t* records, size_t available, uint32_t n, uint32_t head, uint32_t length_at) {
  // The sum is 64 bits wide, so a head and a u32 length can be added before the result is compared
  // with available. With n of 0 the answer is 0 and records is not read.
  uint64_t at = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t length = 0;
    // The test of at stands before the subtraction, which would wrap for an at past available. The
    // whole head must fit, though only its length field is read.
    if (at > available || available - at < head || !ReadAt(records, available, at + length_at, &length)) {
      return kWalkOverrun;
    }
    // The length counts only the bytes behind the head: a head of 20 bytes with a length of 100
    // moves at by 120. A record ending exactly at available is accepted.
    at += head + static_cast<uint64_t>(length);
    if (at > available) return kWalkOverrun;
  }
  return at;
}

// A bounded walk over one record.
class RecordWalk {
 public:
  // The walk borrows the bytes, so they must outlive it. The first failure clears ok_ for good;
  // from then on takes answer 0 and the position stands still, so a caller can make a row of takes
  // and ask ok() once at the end.
  RecordWalk(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  uint32_t at() const { return static_cast<uint32_t>(at_); }

  // The offset of n bytes taken here.
  uint32_t Take(uint64_t n) {
    const uint64_t start = at_;
    // The position moves only when all n bytes fit, which keeps it at or below size_. A sum
    // walker's kWalkOverrun can be passed straight in as n and fails the walk. Taking 0 bytes
    // succeeds, so an empty array still gets an offset, the same one as the block behind it.
    if (!ok_ || n == kWalkOverrun || start > size_ || size_ - start < n) {
      ok_ = false;
      return 0;
    }
    at_ += n;
    return static_cast<uint32_t>(start);
  }
  uint16_t TakeCount() {
    uint16_t n = 0;
    // A count that cannot be read comes back as 0, so the array sized from it is empty, and the
    // Take that follows fails through ok_.
    if (!ok_ || !ReadAt(data_, size_, static_cast<size_t>(at_), &n)) {
      ok_ = false;
      return 0;
    }
    at_ += 2;
    return n;
  }
  const uint8_t* here() const { return data_ + at_; }
  size_t left() const { return at_ <= size_ ? size_ - static_cast<size_t>(at_) : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  uint64_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

uint64_t GetInTextObjectsSize(const uint8_t* records, size_t available, uint32_t n) {
  return SumVariable(records, available, n, native_size::kInlineObjectHead, native_size::kInlineObjectDataSizeAt);
}

uint64_t GetPositionedObjectsSize(const uint8_t* records, size_t available, uint32_t n) {
  return SumVariable(records, available, n, native_size::kAnchoredObjectHead, native_size::kAnchoredObjectDataSizeAt);
}

uint64_t GetFieldDataSize(const uint8_t* records, size_t available, uint32_t n) {
  return SumVariable(records, available, n, sizeof(FieldDataHead), offsetof(FieldDataHead, data_length));
}

uint64_t GetFootnoteRecordsSize(const uint8_t* records, size_t available, uint32_t n) {
  return SumVariable(records, available, n, native_size::kFootnoteHead, native_size::kFootnoteDataSizeAt);
}

uint64_t GetTableRecordsSize(const uint8_t* tables, size_t available, uint32_t n) {
  uint64_t at = 0;
  for (uint32_t i = 0; i < n; ++i) {
    TableGridHead head{};
    // The position is at most available here, since each round ends with that test.
    if (!ReadAt(tables, available, static_cast<size_t>(at), &head)) return kWalkOverrun;
    // A table is its head followed by rows x columns cell records: 3 rows of 4 columns put 12
    // records behind the head. One factor is widened first so that the product is made in 64 bits.
    at += sizeof(head) + uint64_t{head.rows} * head.columns * sizeof(GridCellRecord);
    if (at > available) return kWalkOverrun;
  }
  return at;
}

uint16_t SumTableGridCells(const uint8_t* tables, size_t available, uint32_t n) {
  uint64_t at = 0;
  uint32_t cells = 0;
  for (uint32_t i = 0; i < n; ++i) {
    TableGridHead head{};
    // Unlike GetTableRecordsSize, a head that cannot be read ends the loop without an error, and
    // the cells counted so far are the answer.
    if (!ReadAt(tables, available, static_cast<size_t>(at), &head)) break;
    cells += uint32_t{head.rows} * head.columns;
    at += sizeof(head) + uint64_t{head.rows} * head.columns * sizeof(GridCellRecord);
  }
  // Only the low 16 bits are kept: one grid of 300 x 300 is 90000 cells and comes out as 24464.
  return static_cast<uint16_t>(cells);
}

uint64_t GetStringPoolSize(const uint8_t* strings, size_t available, uint32_t n) {
  uint64_t at = 0;
  for (uint32_t i = 0; i < n; ++i) {
    for (;;) {
      char16_t unit = 0;
      // A string's end is known only by its zero unit, so a missing terminator shows up as a read
      // past available. For n of 2, "ab" and an empty string take 6 + 2 = 8 bytes.
      if (!ReadAt(strings, available, static_cast<size_t>(at), &unit)) return kWalkOverrun;
      at += 2;
      if (unit == 0) break;
    }
  }
  return at;
}

uint64_t GetStyleRecordsSize(HANDLE file, NativeCursor* cursor, uint32_t n, ErrorCode* error) {
  *error = kOk;
  const uint64_t start = TellNativeSource(file, cursor);
  uint64_t total = 0;
  for (uint32_t i = 0; i < n && *error == kOk; ++i) {
    uint8_t head[native_size::kStyleRecordHead];
    *error = ReadNativeBytes(file, cursor, head, sizeof(head));
    if (*error != kOk) break;
    uint32_t length = 0;
    uint16_t name = 0;
    std::memcpy(&length, head, sizeof(length));
    // The name length carries the source from the head to the next record, while the total adds
    // the record's own length field. LocateStyles is where the two are held to agree.
    std::memcpy(&name, head + native_size::kStyleNameLengthAt, sizeof(name));
    *error = SkipNativeBytes(file, cursor, name);
    total += length;
  }
  // The position goes back on the error road too, before the result is chosen.
  SeekNativeSource(file, cursor, start);
  return *error == kOk ? total : 0;
}

bool LocatePieceBlocks(const uint8_t* record, size_t size, PieceBlocks* b) {
  *b = PieceBlocks{};
  RecordWalk w(record, size);
  // The blocks were cleared before this test, so a record too short for its head leaves each
  // offset and count at 0.
  if (!ReadAt(record, size, 0, &b->head)) return false;
  const PieceFormatHead& h = b->head;
  (void)w.Take(sizeof(PieceFormatHead));
  // The order of the takes is the layout of the record: each block starts where the one before it
  // ended, so moving or dropping a line shifts the offsets of all blocks behind it.
  b->runs = w.Take(uint64_t{h.runs} * sizeof(RunRecord));
  b->fonts = w.Take(uint64_t{h.fonts} * sizeof(FontRecord));
  b->paragraphs = w.Take(uint64_t{h.paragraphs} * sizeof(ParagraphRecord));
  b->paragraph_formats = w.Take(uint64_t{h.paragraph_formats} * sizeof(ParagraphFormatRecord));
  // The size of these records is known only by walking them from the present position. Once the
  // walk has failed that position means nothing, so the sum is left out and kWalkOverrun keeps the
  // failure going.
  b->inline_objects = w.Take(w.ok() ? GetInTextObjectsSize(w.here(), w.left(), h.inline_objects) : kWalkOverrun);
  b->tables = w.Take(w.ok() ? GetTableRecordsSize(w.here(), w.left(), h.tables) : kWalkOverrun);
  b->cell_formats = w.Take(uint64_t{h.cell_formats} * sizeof(CellFormatRecord));
  b->field_data = w.Take(w.ok() ? GetFieldDataSize(w.here(), w.left(), h.field_data) : kWalkOverrun);
  b->base_end = w.at();
  const uint16_t f = h.flags;
  // The blocks up to extensions_end carry no count in front. The arrays among them run beside a
  // base array and borrow its count from the head: 5 fonts bring 5 font extensions, and list
  // records follow the paragraph formats.
  if (f & piece_flag::kFontExtensions) b->font_extensions = w.Take(uint64_t{h.fonts} * sizeof(FontExtension));
  if (f & piece_flag::kCodePage) b->code_page = w.Take(sizeof(CodePageBlock));
  if (f & piece_flag::kListRecords) b->list_records = w.Take(uint64_t{h.paragraph_formats} * sizeof(ListRecord));
  if (f & piece_flag::kRunExtensions) b->run_extensions = w.Take(uint64_t{h.runs} * sizeof(RunExtension));
  if (f & piece_flag::kParagraphExtensions) {
    b->paragraph_extensions = w.Take(uint64_t{h.paragraphs} * sizeof(ParagraphExtension));
  }
  b->extensions_end = w.at();
  if (f & piece_flag::kNestedTables) {
    // This block brings its own u16 count, and the offset kept is that of the first record, two
    // bytes behind the start of the block.
    b->nested_table_count = w.TakeCount();
    b->nested_tables = w.at();
    (void)w.Take(w.ok() ? GetTableRecordsSize(w.here(), w.left(), b->nested_table_count) : kWalkOverrun);
  }
  if (f & piece_flag::kAnchoredObjects) {
    b->anchored_object_count = w.TakeCount();
    b->anchored_objects = w.at();
    (void)w.Take(w.ok() ? GetPositionedObjectsSize(w.here(), w.left(), b->anchored_object_count) : kWalkOverrun);
  }
  if (f & piece_flag::kSections) {
    b->section_count = w.TakeCount();
    b->sections = w.Take(uint64_t{b->section_count} * sizeof(PieceSectionRecord));
  }
  if (f & piece_flag::kStrings) {
    b->string_count = w.TakeCount();
    b->strings = w.at();
    // The sum is held in a variable because the byte size is kept along with the offset; it stays
    // 0 if the strings run past the record.
    const uint64_t bytes = w.ok() ? GetStringPoolSize(w.here(), w.left(), b->string_count) : kWalkOverrun;
    (void)w.Take(bytes);
    b->string_bytes = w.ok() ? static_cast<uint32_t>(bytes) : 0;
  }
  if (f & piece_flag::kInlineObjectExtensions) {
    // The count again comes from the head, though this block lies behind blocks that carry their
    // own.
    b->inline_object_extensions = w.Take(uint64_t{h.inline_objects} * native_size::kInlineObjectExtension);
  }
  if (f & piece_flag::kCellFormatExtensions) {
    b->cell_format_extensions = w.Take(uint64_t{h.cell_formats} * native_size::kCellFormatExtension);
  }
  if (f & piece_flag::kTables) {
    b->table_block = w.at();
    b->table_count = w.TakeCount();
    b->table_records = w.at();
    (void)w.Take(w.ok() ? GetTableRecordsSize(w.here(), w.left(), b->table_count) : kWalkOverrun);
  }
  // The three kinds are tested one by one, in this order. A kind whose flag is clear keeps the
  // count and offset of 0 it got when the blocks were cleared. Kinds 0 and 1 share one record
  // size, kind 2 has its own.
  const uint16_t range_bits[3] = {piece_flag::kMarkedRanges, piece_flag::kEditableRegions, piece_flag::kTrackedChanges};
  const uint32_t range_sizes[3] = {native_size::kMarkedRange, native_size::kMarkedRange, native_size::kTrackedChange};
  for (int k = 0; k < 3; ++k) {
    if ((f & range_bits[k]) == 0) continue;
    b->range_field_counts[k] = w.TakeCount();
    b->range_fields[k] = w.Take(uint64_t{b->range_field_counts[k]} * range_sizes[k]);
  }
  if (f & piece_flag::kSecondFlags) {
    b->flags2_word = w.at();
    // TakeCount serves here because the flag word is a u16 as well. If it cannot be read it comes
    // back as 0, so none of the blocks below are tried.
    b->flags2 = w.TakeCount();
    const uint16_t f2 = b->flags2;
    if (f2 & piece_flag2::kGridCellExtensions) {
      // One per grid cell of the flag-0x800 block; without that block there are none to count.
      b->grid_cell_extension_count =
          b->table_records != 0 ? SumTableGridCells(record + b->table_records, size - b->table_records, b->table_count)
                                : 0;
      // The number of records is not stored but worked out from the grids: tables of 2 x 3 and 4 x
      // 1 cells give 6 + 4 = 10 records.
      b->grid_cell_extensions = w.Take(uint64_t{b->grid_cell_extension_count} * native_size::kGridCellExtension);
    }
    if (f2 & piece_flag2::kSecondFieldData) {
      b->second_field_data_count = w.TakeCount();
      b->second_field_data = w.at();
      (void)w.Take(w.ok() ? GetFieldDataSize(w.here(), w.left(), b->second_field_data_count) : kWalkOverrun);
    }
    if (f2 & piece_flag2::kTargets) {
      b->target_count = w.TakeCount();
      b->targets = w.Take(uint64_t{b->target_count} * native_size::kTarget);
    }
    if (f2 & piece_flag2::kParagraphFormatExtensions) {
      b->paragraph_format_extensions = w.Take(uint64_t{h.paragraph_formats} * sizeof(ParagraphFormatExtension));
    }
    if (f2 & piece_flag2::kTocFields) {
      b->toc_field_count = w.TakeCount();
      b->toc_fields = w.Take(uint64_t{b->toc_field_count} * native_size::kTocField);
    }
    if (f2 & piece_flag2::kComments) {
      b->comment_count = w.TakeCount();
      b->comments = w.Take(uint64_t{b->comment_count} * native_size::kComment);
    }
    if (f2 & piece_flag2::kFootnotes) {
      b->footnote_count = w.TakeCount();
      b->footnotes = w.at();
      (void)w.Take(w.ok() ? GetFootnoteRecordsSize(w.here(), w.left(), b->footnote_count) : kWalkOverrun);
    }
  }
  // On a false answer this is where the walk stopped, not the size of the record, and blocks
  // behind that point were not found.
  b->end = w.at();
  return w.ok();
}

uint32_t GetCodePageBlockOffset(const uint8_t* record, size_t size) {
  PieceBlocks b;
  (void)LocatePieceBlocks(record, size, &b);
  // The walk's result can be dropped: the offset stays good when only a later block overruns, and
  // is 0 when the flag is clear or the walk failed before or in this block.
  return b.code_page;
}

uint32_t GetExtensionBlocksEnd(const uint8_t* record, size_t size) {
  PieceBlocks b;
  (void)LocatePieceBlocks(record, size, &b);
  return b.extensions_end;
}

uint32_t GetNewTableBlockOffset(const uint8_t* record, size_t size) {
  PieceBlocks b;
  (void)LocatePieceBlocks(record, size, &b);
  return b.table_block;
}

ErrorCode GetPiecesAndObjectsSize(HANDLE file, NativeCursor* cursor, uint32_t piece_count, uint32_t object_count,
                                  uint64_t* size, const WalkedPieces* walked) {
  *size = 0;
  const uint64_t start = TellNativeSource(file, cursor);
  ErrorCode rc = kOk;
  uint64_t total = 0;
  uint32_t i = 0;
  // A walk of these very pieces (it read each header and stepped over each text and record
  // as below, all inside the image) answers for them.
  if (walked != nullptr && file == INVALID_HANDLE_VALUE && walked->base == cursor->base &&
      walked->from == cursor->position && walked->pieces == piece_count && walked->size <= cursor->remaining()) {
    // The position has to move as well, since the object loop reads on from it. Setting i to
    // piece_count then keeps the piece loop from running.
    cursor->position += static_cast<size_t>(walked->size);
    total = walked->size;
    i = piece_count;
  }
  for (; i < piece_count && rc == kOk; ++i) {
    uint16_t length = 0;
    uint32_t unit = 1;
    rc = ReadPieceHeader(file, file == INVALID_HANDLE_VALUE ? cursor : nullptr, &length, &unit);
    // The text has one more unit than length says, and a unit may be wider than a byte, so the
    // count is scaled before the skip.
    if (rc == kOk) rc = SkipNativeBytes(file, cursor, (uint64_t{length} + 1) * unit);
    uint32_t record = 0;
    if (rc == kOk) rc = ReadNativeBytes(file, cursor, &record, sizeof(record));
    if (rc == kOk) rc = SkipNativeBytes(file, cursor, record);
    // A piece is 4 bytes of header, the text, a u32 record length and the record: length 10 in
    // units of 2 with a record of 200 gives 4 + 22 + 4 + 200 = 230. After a failed read the total
    // is not used.
    total += 4 + (uint64_t{length} + 1) * unit + 4 + record;
  }
  for (uint32_t i = 0; i < object_count && rc == kOk; ++i) {
    uint8_t head[native_size::kEmbeddedObjectHead];
    rc = ReadNativeBytes(file, cursor, head, sizeof(head));
    uint32_t after = 0;
    std::memcpy(&after, head + native_size::kEmbeddedObjectLengthAt, sizeof(after));
    if (rc == kOk) rc = SkipNativeBytes(file, cursor, after);
    // The length field counts the bytes behind the fixed head, so both parts are added.
    total += native_size::kEmbeddedObjectHead + uint64_t{after};
  }
  SeekNativeSource(file, cursor, start);
  // The extra 4 steps over the word between the last object and the trailer's length. Callers that
  // want to read that word go to size - 4.
  if (rc == kOk) *size = total + 4;
  return rc;
}

ErrorCode GetDocumentPartOffset(HANDLE file, NativeCursor* cursor, uint32_t piece_count, uint32_t object_count,
                                uint64_t* offset, const WalkedPieces* walked) {
  *offset = 0;
  uint64_t at = 0;
  ErrorCode rc = GetPiecesAndObjectsSize(file, cursor, piece_count, object_count, &at, walked);
  if (rc != kOk) return rc;
  const uint64_t start = TellNativeSource(file, cursor);
  uint32_t length = 0;
  // The call above put the source back at the first piece, so the offset can be skipped from there
  // as it stands.
  rc = SkipNativeBytes(file, cursor, at);
  if (rc == kOk) rc = ReadNativeBytes(file, cursor, &length, sizeof(length));
  if (rc == kOk) rc = SkipNativeBytes(file, cursor, length);
  SeekNativeSource(file, cursor, start);
  // With the length word at 1000 and a trailer of 300 bytes the part starts at 1304. The offset is
  // set only if the skip over the trailer succeeded.
  if (rc == kOk) *offset = at + 4 + length;
  return rc;
}

}  // namespace qd
