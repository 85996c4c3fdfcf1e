// The cell attribute block: a copy of the CellFormat of every selected cell, in selection
// order, read to answer questions about the selection, changed in memory, checked against
// the cells' content and written back in one step; and its companion record of formula data.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct TableAttributeRecord;

constexpr uint16_t kCellAttrBlockVersion = 3405;
constexpr ErrorCode kAttrBlockMemory = 7301;   // QDERR_ATTR_BLOCK_MEMORY
constexpr ErrorCode kAttrBlockLock = 11414;    // QDERR_ATTR_BLOCK_LOCK
constexpr ErrorCode kAttrApplyLock = 11413;    // QDERR_ATTR_APPLY_LOCK

#pragma pack(push, 1)
struct CellAttrBlockHeader {
  uint16_t version;  // 3405
  uint16_t rows;
  uint16_t columns;
  int16_t spare_width;
};
struct CellAttrRecord {
  int16_t string_flags;  // 2 fill the formula, 4 the number format
  uint8_t value_type;    // 255 differ / leave
  uint8_t a1_notation;
  int32_t cell_number;   // one cell selected, else 0
  int16_t columns;       // one cell selected, else 0
  WCHAR* formula;        // BSTR
  WCHAR* number_format;  // BSTR
};
#pragma pack(pop)
static_assert(sizeof(CellAttrBlockHeader) == 8);
static_assert(sizeof(CellAttrRecord) == 26);

// Frame-line bits: present (or add) / absent (or remove).
constexpr uint32_t kFrameLeft = 0x1, kFrameRight = 0x2, kFrameTop = 0x4, kFrameBottom = 0x8;
constexpr uint32_t kFrameInnerVertical = 0x10, kFrameInnerHorizontal = 0x100;
constexpr int kFrameAbsentShift = 16;

// The block of the selected cells (movable global memory), or null when the selection does
// not lie in cells or on error. *table: the store handle of the first cell's part.
HGLOBAL BuildCellAttrBlock(CEditorInstance* instance, CellAttrRecord* record, int16_t* table, ErrorCode* error);
// error << 16 | result: 1 nothing changed, 2 formats changed, 3 a header row option changed,
// 4 relinking needed; 0 when a format does not fit its cell.
uint32_t ApplyCellAttrBlock(CEditorInstance* instance, HGLOBAL block, const CellAttrRecord* record, int16_t* table);
size_t GetCellAttrBlockSize(HGLOBAL block);
bool GetTableAttributes(CEditorInstance* instance, TableAttributeRecord* attributes, ErrorCode* error);
HGLOBAL ApplyTableAttributesToBlock(CEditorInstance* instance, const TableAttributeRecord* attributes,
                                    ErrorCode* error);
HGLOBAL SetBordersInBlock(CEditorInstance* instance, uint32_t bits, ErrorCode* error);
bool GetSelectionBorderBits(CEditorInstance* instance, uint32_t* bits, int16_t* table);

}  // namespace qd
