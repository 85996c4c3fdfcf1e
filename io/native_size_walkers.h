// The size walkers of the native format: the sizes of the variable parts of a
// PieceFormatRecord and of an image, and the offsets of every block of a record.
//
// Every walker is bounded by the bytes it is given: a part that runs past them makes the
// size kWalkOverrun (and LocatePieceBlocks false), so a damaged count can never make a
// reader step outside the record. Offsets are from the start of the record; 0 means absent
// (the head always occupies offset 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "io/native_byte_reader.h"
#include "io/native_records.h"

namespace qd {

constexpr uint64_t kWalkOverrun = UINT64_MAX;

// Sums over n records starting at records, within available bytes.
uint64_t GetInTextObjectsSize(const uint8_t* records, size_t available, uint32_t n);
uint64_t GetPositionedObjectsSize(const uint8_t* records, size_t available, uint32_t n);
uint64_t GetFieldDataSize(const uint8_t* records, size_t available, uint32_t n);
uint64_t GetFootnoteRecordsSize(const uint8_t* records, size_t available, uint32_t n);
uint64_t GetTableRecordsSize(const uint8_t* tables, size_t available, uint32_t n);
// Rows x columns summed over n tables, cut to 16 bits.
uint16_t SumTableGridCells(const uint8_t* tables, size_t available, uint32_t n);
// The bytes of n zero-terminated UTF-16 strings, terminators included.
uint64_t GetStringPoolSize(const uint8_t* strings, size_t available, uint32_t n);
// The sum of the record lengths of n StyleRecords at the source's position; the position is
// restored. 0 and the read error when a record cannot be read.
uint64_t GetStyleRecordsSize(HANDLE file, NativeCursor* cursor, uint32_t n, ErrorCode* error);

// Where every block of a record lies.
struct PieceBlocks {
  PieceFormatHead head;
  uint16_t flags2;
  uint32_t runs, fonts, paragraphs, paragraph_formats, inline_objects, tables, cell_formats, field_data;
  uint32_t base_end;  // behind the base arrays
  uint32_t font_extensions, code_page, list_records, run_extensions, paragraph_extensions;
  uint32_t extensions_end;  // behind the 0x10 block
  uint32_t nested_tables;  // the first record behind the u16 count
  uint16_t nested_table_count;
  uint32_t anchored_objects;
  uint16_t anchored_object_count;
  uint32_t sections;
  uint16_t section_count;
  uint32_t strings;  // the first string behind the u16 count
  uint16_t string_count;
  uint32_t string_bytes;
  uint32_t inline_object_extensions, cell_format_extensions;
  uint32_t table_block;  // the flag-0x800 block's count word
  uint32_t table_records;
  uint16_t table_count;
  uint32_t range_fields[3];  // kinds 0 to 2, behind the count
  uint16_t range_field_counts[3];
  uint32_t flags2_word;
  uint32_t grid_cell_extensions;
  uint32_t grid_cell_extension_count;
  uint32_t second_field_data;
  uint16_t second_field_data_count;
  uint32_t targets;
  uint16_t target_count;
  uint32_t paragraph_format_extensions;
  uint32_t toc_fields;
  uint16_t toc_field_count;
  uint32_t comments;
  uint16_t comment_count;
  uint32_t footnotes;
  uint16_t footnote_count;
  uint32_t end;  // the walked size of the record
};

// Walks a record as the reader does; false when a block runs past size.
[[nodiscard]] bool LocatePieceBlocks(const uint8_t* record, size_t size, PieceBlocks* blocks);

// 0 without flag 0x2; else behind the base arrays and the font extensions (flag 0x1).
uint32_t GetCodePageBlockOffset(const uint8_t* record, size_t size);
// Behind the blocks of flags 0x1 to 0x10.
uint32_t GetExtensionBlocksEnd(const uint8_t* record, size_t size);
// The offset of the flag-0x800 block (0 when the record does not walk that far).
uint32_t GetNewTableBlockOffset(const uint8_t* record, size_t size);

// Where a walk over an image's pieces in memory found them to end: from `from` in the
// image at `base`, `pieces` pieces take `size` bytes. The walks that go past the pieces to
// the objects and the trailer take it in place of walking the pieces again, for that image,
// start and count only.
struct WalkedPieces {
  const uint8_t* base = nullptr;
  size_t from = 0;
  uint32_t pieces = 0;
  uint64_t size = 0;
};

// From the start of an image's first piece: the size of the pieces and object records plus
// 4 (the offset of the trailer's length word). The source position is restored. walked:
// the pieces' walk already made, or null.
[[nodiscard]] ErrorCode GetPiecesAndObjectsSize(HANDLE file, NativeCursor* cursor, uint32_t piece_count,
                                                uint32_t object_count, uint64_t* size,
                                                const WalkedPieces* walked = nullptr);
// GetPiecesAndObjectsSize + 4 + the trailer length: the offset of the SectionPart.
[[nodiscard]] ErrorCode GetDocumentPartOffset(HANDLE file, NativeCursor* cursor, uint32_t piece_count,
                                              uint32_t object_count, uint64_t* offset,
                                              const WalkedPieces* walked = nullptr);

}  // namespace qd
