// LayoutPass and TextBlockAccess: the working records of one ReformatAndDisplay pass.
//
// The pass record is zero-filled at the start of a pass and lives on the driver's stack; the
// line loop, the painters and the caret locator read and write it. A TextBlockAccess holds
// one block's arrays for the time the block is processed; the position buffer in it is the
// line's LinePositionMap (five arrays of n + 1 int32), grown in steps of 128 characters.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

class LinesAhead;

struct CTextBlock;
struct CharRun;
struct ParagraphEntry;
struct LineEntry;
struct ExportImageOptions;

// Where the line loop paints.
enum DrawTarget : uint32_t {
  kDrawNone = 0,
  kDrawPrinter = 1,  // also a foreign DC prepared by the caller
  kDrawScreen = 2,
  kDrawMetafile = 3,
  kDrawSvg = 4,
};

// Pass modes.
enum ReformatMode : uint32_t {
  kModeLocateCaret = 0,
  kModeFormatAndPaint = 1,
  kModePaintOnly = 2,
  kModeFormatOnly = 3,
};

// Pass status values (status 1 is normal).
constexpr uint16_t kPassNormal = 1;
constexpr uint16_t kPassGrowWindow = 2;
constexpr uint16_t kPassNoGeometry = 4;
constexpr uint16_t kPassCaretOutside = 5;

// The line loop's stop status: not an error, the pass status says why.
constexpr ErrorCode kLoopStop = 14;

// Grow requests of LayoutPass::grow_request.
constexpr uint16_t kGrowWidth = 0x200;
constexpr uint16_t kGrowHeight = 0x400;

constexpr ErrorCode kErrorBlockIncomplete = 0x3405;          // QDERR_BLOCK_INCOMPLETE
constexpr ErrorCode kErrorPositionBufferAlloc = 0x1402;      // QDERR_POSITION_BUFFER_ALLOC
constexpr ErrorCode kErrorPositionBufferLock = 0x2407;       // QDERR_POSITION_BUFFER_LOCK
constexpr ErrorCode kErrorLineTableLock = 0x2408;            // QDERR_LINE_TABLE_LOCK
constexpr ErrorCode kErrorBlockTextLock = 0x2409;            // QDERR_BLOCK_TEXT_LOCK
constexpr ErrorCode kErrorParagraphEntriesLock = 0x2401;     // QDERR_PARAGRAPH_ENTRIES_LOCK
constexpr ErrorCode kErrorLineEntryAlloc = 0x1403;           // QDERR_LINE_ENTRY_ALLOC
constexpr ErrorCode kErrorLineTableShrink = 0x140A;          // QDERR_LINE_TABLE_SHRINK
constexpr ErrorCode kErrorPositionBufferGrow = 0x18C0;       // QDERR_POSITION_BUFFER_GROW
constexpr ErrorCode kErrorPositionBufferRelock = 0x28C1;     // QDERR_POSITION_BUFFER_RELOCK
constexpr ErrorCode kErrorParagraphFormatMissing = 0x38C2;   // QDERR_PARAGRAPH_FORMAT_MISSING

struct LayoutPass {
  uint32_t last_line;        // 1-based in the block being processed; 0 none
  RECT printing_band;
  int32_t caret_before_anchor;
  uint32_t reason;
  int32_t paint_top, paint_bottom;
  int32_t range_top, range_bottom;
  int32_t range_start, range_end;  // document positions
  int32_t caret_x, caret_y;
  int32_t caret_metrics[2];        // caret top offset and caret height, twips
  int32_t formatted_bottom;
  int32_t next_page_top;
  int32_t overflow_width;
  uint16_t grow_request;
  uint16_t status;
  uint32_t caret_found;
  uint32_t mode;
  RECT update_rect;
  uint32_t first_update_line, last_update_line;
  ExportImageOptions* marker_target;
  uint32_t export_flags;
  // Not in the record the host sees: where the pass paints.
  uint32_t draw_target;
  // Lines its worker threads broke ahead of a pass over many blocks; null none.
  LinesAhead* lines_ahead;
};

// The parameter of the page export reasons 9 and 16, built by the exporter (not packed: it
// never leaves the module). With a page rectangle the lines are the record's (0: found from
// the rectangle's y); without one the two positions give the range.
struct PageExportRecord {
  const RECT* page_rect;
  int32_t first_position, last_position;
  int32_t first_line, last_line;
  ExportImageOptions* marker_target;
  uint32_t export_flags;
};

constexpr uint16_t kPositionBufferStep = 128;  // characters
constexpr int kPositionArrays = 5;

struct TextBlockAccess {
  HGLOBAL position_buffer;
  uint16_t position_capacity;  // characters
  int32_t* positions;          // the locked buffer; first value -1 marks it invalid
  const WCHAR* text;
  uint16_t text_length;
  ParagraphEntry* paragraphs;
  uint16_t paragraph_count;
  LineEntry* lines;            // refreshed whenever the table grows
  int32_t line_count;
  HGLOBAL flow_rects;          // RECTs of the current line's text-flow exclusions
  uint16_t flow_rect_count;
};

// Locks the block's arrays into `access`; with the flag it first makes the 2560-byte
// position buffer. A failure releases what was taken and returns its code.
[[nodiscard]] ErrorCode LockTextBlock(CTextBlock* block, TextBlockAccess* access, bool with_position_buffer);
void UnlockTextBlock(CTextBlock* block, TextBlockAccess* access);
// Grows the position buffer for a line of n characters (rounded to steps of 128).
[[nodiscard]] ErrorCode GrowPositionBuffer(TextBlockAccess* access, int n);

}  // namespace qd
