// CTextBlock: one block of a document's doubly linked list, and its life: creation, linking,
// freeing, document positions.
//
// What stays true of every linked block (CheckTextBlock walks it):
// - text holds length + 1 characters, the last 0; no character below 32 but 2, 9, 10, 11,
//   12, 14 and 31; every block but the last ends with a paragraph mark;
// - runs cover the text without gaps (at least one run); paragraph entries partition
//   1 .. length + 1 (at least one); section entries do too (at least one);
// - lines holds line_count + 1 records (the last the trailing record), line_count >= 1;
// - each run, paragraph entry, section entry, anchor and cell owns one reference to what it
//   names in a process-wide table.
// Positions stored in runs, entries, anchors, cells and marks are 1-based; offsets 0-based.
// Blocks are fixed global memory and never move while linked; their arrays are owned
// storage, and no pointer into an array is kept across a call that changes its count.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "fields/proofing_mark.h"
#include "layout/line_entry.h"
#include "objects/object_anchor.h"
#include "qdwin/types.h"
#include "store/block_array.h"
#include "store/char_run.h"
#include "store/growable_array.h"
#include "store/paragraph_entry.h"
#include "store/section_entry.h"
#include "tables/cell_record.h"
#include "xml/xml_element_entry.h"

namespace qd {

struct CEditorInstance;

constexpr uint32_t kMaxBlockLength = 65535;

// A stored 1-based end position. The last entry of a block of 65535 characters ends at
// 65536, which a 16-bit field holds as 0; the arithmetic on ends is modulo 65536 anyway.
constexpr uint32_t EndPosition(uint16_t end) { return end == 0 ? 65536u : end; }

struct CTextBlock {
  CTextBlock* next;
  CTextBlock* prev;
  int32_t stored_top;  // twips, kept by layout; read through BlockTop (store/block_tops.h)
  uint32_t tail_mark;  // the mark of the remembered run of one line height it lies in (layout/uniform_tail.h)
  BlockArray<WCHAR> text;
  uint16_t length;
  int32_t tail_lines_before;  // the remembered run's count of lines before this block (layout/uniform_tail.h)
  BlockArray<CharRun> runs;
  BlockArray<ParagraphEntry> paragraphs;
  BlockArray<LineEntry> lines;
  int32_t line_count;
  BlockArray<ObjectAnchor> anchors;
  BlockArray<CellRecord> cells;
  BlockArray<XmlElementEntry> elements;
  GrowableArray<SectionEntry> sections;
  GrowableArray<ProofingMark> proofing_marks;
#ifndef NDEBUG
  bool owes_shift;  // a pending shift covers this block (checked by SettledTop)
#endif

  uint16_t run_count() const { return static_cast<uint16_t>(runs.size()); }
  uint16_t paragraph_count() const { return static_cast<uint16_t>(paragraphs.size()); }
  uint16_t anchor_count() const { return static_cast<uint16_t>(anchors.size()); }
  uint16_t cell_count() const { return static_cast<uint16_t>(cells.size()); }
  uint16_t element_count() const { return static_cast<uint16_t>(elements.size()); }
  // The 1-based run, paragraph entry and line.
  CharRun& Run(uint32_t index) { return runs[index - 1]; }
  ParagraphEntry& Paragraph(uint32_t index) { return paragraphs[index - 1]; }
  LineEntry& Line(uint32_t index) { return lines[index - 1]; }
  const CharRun& Run(uint32_t index) const { return runs[index - 1]; }
  const ParagraphEntry& Paragraph(uint32_t index) const { return paragraphs[index - 1]; }
  const LineEntry& Line(uint32_t index) const { return lines[index - 1]; }
  const WCHAR* chars() const { return text.data(); }
};

// Creates a block after `after` (at the head when null). With a nonzero split index it takes
// the tail of `after` from that 1-based position; else it is an empty block built from the
// template. A failure leaves the list as it was.
[[nodiscard]] ErrorCode InsertTextBlock(CEditorInstance* instance, CTextBlock* after,
                                        uint16_t split_index, const CTextBlock* template_block,
                                        int16_t font_id, int16_t section_format_id);
// One empty run, text, paragraph {1,1}, section {1,1}, one line and the trailing record.
// Without a template the caller hands over its reference to font_id.
[[nodiscard]] ErrorCode InitEmptyTextBlock(CTextBlock* block, const CTextBlock* template_block,
                                           int16_t font_id, StyleNode* default_style,
                                           int16_t section_format_id, bool right_to_left);
// Unlinks and frees a block; with release its references are given back.
[[nodiscard]] ErrorCode DeleteTextBlock(CEditorInstance* instance, CTextBlock* block, bool release);
// Frees a block's arrays; returns the last error met (freeing goes on past errors).
[[nodiscard]] ErrorCode FreeTextBlockContents(CEditorInstance* instance, CTextBlock* block,
                                              bool release);

// The sum of the lengths of the blocks up to and including `block`; null: the whole document.
int32_t GetBlockEndPos(const CEditorInstance* instance, const CTextBlock* block);
// The document position of a block's first character.
inline int32_t GetBlockStartPos(const CEditorInstance* instance, const CTextBlock* block) {
  return GetBlockEndPos(instance, block) - block->length;
}
int32_t CountAllTableCells(const CEditorInstance* instance);

// Sets a growable array's capacity for a new count; true when the items were reallocated.
bool ResizeProofingItems(GrowableArray<ProofingMark>* array, uint16_t new_count);

// Walks every invariant of the block; false names the first broken one in *why.
bool CheckTextBlock(const CTextBlock* block, bool is_last, const char** why);
// Every block, the links, the counts and the document length.
bool CheckDocument(const CEditorInstance* instance, const char** why);

}  // namespace qd
