// The probes of native pieces and images (see native_probes.h).
#include "io/native_probes.h"

#include <algorithm>

#include "io/native_byte_reader.h"
#include "io/native_records.h"
#include "io/native_size_walkers.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kFallbackCodePage = 1252;

bool IsBreak(uint16_t c) { return c == 10 || c == 11 || c == 12 || c == 14; }

// The first table of a piece: the flag-0x800 block when present, else the base array.
bool FirstTables(const PieceView& v, const PieceBlocks& b, const uint8_t** tables, uint32_t* count) {
  if (b.head.flags & piece_flag::kTables) {
    *tables = v.record + b.table_records;
    *count = b.table_count;
  } else {
    *tables = v.record + b.tables;
    *count = b.head.tables;
  }
  return *count > 0;
}

}  // namespace

// Walks the piece in stored order: header, text with terminator, record length, record. The
// pointers in the view point into the caller's bytes, so they last only as long as those do. On
// false the view may be partly filled and must not be used.
bool LocatePiece(const uint8_t* piece, size_t size, PieceView* v) {
  *v = PieceView{};
  NativeCursor c = MakeNativeCursor(piece, size);
  if (ReadPieceHeader(INVALID_HANDLE_VALUE, &c, &v->length, &v->unit) != kOk) return false;
  // The length leaves out the terminator, but its bytes are there: 5 units of 2 bytes take 12. The
  // sum is made in 64 bits so it cannot wrap.
  const uint64_t text_bytes = (uint64_t{v->length} + 1) * v->unit;
  v->text = c.at();
  if (SkipNativeBytes(INVALID_HANDLE_VALUE, &c, text_bytes) != kOk) return false;
  if (ReadNativeMemory(&c, &v->record_length, sizeof(v->record_length)) != kOk) return false;
  v->record = c.at();
  if (c.remaining() < v->record_length) return false;
  // Where the next piece of an image begins, relative to this one; NativeDataHasChangeMarks steps
  // by it.
  v->size = c.position + v->record_length;
  return true;
}

int32_t GetBlockRecordTextLength(const uint8_t* record, size_t size) {
  PieceFormatHead head{};
  if (!ReadAt(record, size, 0, &head) || head.paragraphs == 0) return -1;
  // The runs and fonts stand between the head and the paragraphs, so the last paragraph record is
  // found by stepping over them and over paragraphs - 1 records.
  const size_t last = sizeof(head) + size_t{head.runs} * sizeof(RunRecord) + size_t{head.fonts} * sizeof(FontRecord) +
                      (size_t{head.paragraphs} - 1) * sizeof(ParagraphRecord);
  ParagraphRecord p{};
  if (!ReadAt(record, size, last, &p)) return -1;
  // Positions run 1 .. 65536 and are stored modulo 65536: the end of a piece of 65535
  // characters is stored as 0.
  return static_cast<int32_t>(EndPosition(p.end)) - 1;
}

uint32_t GetNativeDataCodePage(const uint8_t* data, size_t size, bool piece_mode) {
  if (data == nullptr || size == 0) return 0;
  const uint8_t* record = data;
  size_t record_size = size;
  if (piece_mode) {
    PieceView v;
    if (!LocatePiece(data, size, &v)) return 0;
    record = v.record;
    record_size = v.record_length;
  }
  const uint32_t at = GetCodePageBlockOffset(record, record_size);
  // A record without the block falls back to 1252, while a block that cannot be read in full gives
  // 0, so the two cases stay distinct for the caller.
  if (at == 0) return kFallbackCodePage;
  CodePageBlock block{};
  return ReadAt(record, record_size, at, &block) ? block.code_page : 0;
}

bool NativeDataStartsNewParagraph(const uint8_t* piece, size_t size) {
  PieceView v;
  PieceBlocks b;
  if (!LocatePiece(piece, size, &v) || !LocatePieceBlocks(v.record, v.record_length, &b)) return false;
  const uint8_t* tables = nullptr;
  uint32_t count = 0;
  if (!FirstTables(v, b, &tables, &count)) return false;
  TableGridHead head{};
  GridCellRecord cell{};
  const size_t left = v.record_length - static_cast<size_t>(tables - v.record);
  // A table without rows or columns has no cell record behind its head; what follows there would
  // be read as one.
  if (!ReadAt(tables, left, 0, &head) || uint32_t{head.rows} * head.columns == 0) return false;
  return ReadAt(tables, left, sizeof(head), &cell) && cell.first == 1;
}

bool NativeTextEndsWithBreak(const uint8_t* piece, size_t size) {
  PieceView v;
  // The length check also keeps length - 1 from wrapping for an empty text.
  if (!LocatePiece(piece, size, &v) || v.length == 0) return false;
  return IsBreak(PieceChar(v, v.length - 1u));
}

bool NativeDataHasChangeMarks(HGLOBAL image) {
  if (image == nullptr) return false;
  const auto* data = static_cast<const uint8_t*>(GlobalLock(image));
  if (data == nullptr) return false;
  const size_t size = GlobalSize(image);
  NativeHeader header{};
  bool marks = false;
  if (ReadAt(data, size, 0, &header)) {
    size_t at = kNativePieceOffset;
    // The test of at against size comes before size - at is formed, which would otherwise wrap.
    // The walk stops at the first marked piece, or at the first that cannot be located; it then
    // leaves through the unlock below.
    for (uint32_t i = 0; i < header.piece_count && !marks && at <= size; ++i) {
      PieceView v;
      PieceFormatHead head{};
      if (!LocatePiece(data + at, size - at, &v) || !ReadAt(v.record, v.record_length, 0, &head)) break;
      marks = (head.flags & piece_flag::kTrackedChanges) != 0;
      at += v.size;
    }
  }
  GlobalUnlock(image);
  return marks;
}

int32_t GetNativeTableExtent(const uint8_t* piece, size_t size) {
  PieceView v;
  PieceBlocks b;
  if (!LocatePiece(piece, size, &v) || !LocatePieceBlocks(v.record, v.record_length, &b)) return 0;
  const uint8_t* tables = nullptr;
  uint32_t count = 0;
  if (!FirstTables(v, b, &tables, &count)) return 0;
  const size_t left = v.record_length - static_cast<size_t>(tables - v.record);
  int64_t extent = 0;
  // Tables are packed: a head, then rows * columns cells, then the next head. A table of 2 rows
  // and 3 columns moves this offset by one head and 6 cells.
  size_t at = 0;
  for (uint32_t t = 0; t < count; ++t) {
    TableGridHead head{};
    if (!ReadAt(tables, left, at, &head)) break;
    at += sizeof(head);
    for (uint32_t i = 0; i < uint32_t{head.rows} * head.columns; ++i, at += sizeof(GridCellRecord)) {
      GridCellRecord cell{};
      if (!ReadAt(tables, left, at, &cell)) return static_cast<int32_t>(extent);
      // The sum is made in 64 bits because x + width may pass the 32-bit range. Cells 0 + 300 and
      // 300 + 200 give 500. Starting from 0, the result does not go below 0.
      extent = std::max<int64_t>(extent, int64_t{cell.x} + cell.width);
    }
  }
  return static_cast<int32_t>(std::clamp<int64_t>(extent, INT32_MIN, INT32_MAX));
}

}  // namespace qd
