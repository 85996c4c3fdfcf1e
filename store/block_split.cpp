// Splitting a block: the candidate, the paragraph mark near it, table rows kept whole, and
// the move of the tail into a new block.
#include "store/block_split.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/editor_instance.h"
#include "store/block_tops.h"
#include "store/font_table.h"
#include "store/insert_delete.h"
#include "store/paragraph_format_pool.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/shared_id_table.h"
#include "store/store_errors.h"
#include "store/text_block.h"
#include "store/word_scanner.h"
#include "tables/cell_array.h"
#include "tables/table_store.h"
#include "xml/xml_element_lookup.h"

namespace qd {
namespace {

namespace err = store_errors;

// Layout request bit: a paragraph mark was put into the text to make a split possible.
constexpr uint32_t kLayoutSplitMark = 0x10000;
constexpr uint32_t kLayoutBlocksSplit = 0x800;  // a layout request: the caret's block was split

// The indexes (1-based) of the cells of one handle in the block, in order.
std::vector<int> CellsOfHandle(const CTextBlock* block, int16_t handle) {
  std::vector<int> cells;
  for (uint32_t i = 0; i < block->cells.size(); ++i) {
    if (block->cells[i].table_handle == handle) cells.push_back(static_cast<int>(i) + 1);
  }
  return cells;
}

// Rows and columns are 1-based, and so are the cell indexes kept in the list. With 3 columns, row
// 2 column 1 is entry (2 - 1) * 3 + 1 - 1 = 3 of the list, the fourth cell, and the index found
// there is lowered by one more to reach the block's array.
struct TableRows {
  std::vector<int> cells;  // indexes of the part's cells, row-major
  int columns = 1;
  int rows = 0;
  const CellRecord& Cell(const CTextBlock* block, int row, int column) const {
    return block->cells[static_cast<uint32_t>(cells[static_cast<size_t>((row - 1) * columns + column - 1)] - 1)];
  }
  // True when a cell of the row continues one from the row above. A split in front of such a row
  // would cut a vertically merged cell in two.
  bool RowCovered(const CTextBlock* block, int row) const {
    for (int c = 1; c <= columns; ++c) {
      if ((Cell(block, row, c).merge_flags & kCoveredFromAbove) != 0) return true;
    }
    return false;
  }
};

// The row count comes from the cells this block holds, not from the table record. False when there
// is no record, no columns or not one full row; columns is at least 1 after a true result, so
// callers may divide by it.
bool ReadRows(const CTextBlock* block, int16_t handle, TableRows* rows) {
  rows->cells = CellsOfHandle(block, handle);
  TableInfo info{};
  if (!GetTableRecord(handle, &info) || info.columns == 0) return false;
  rows->columns = info.columns;
  rows->rows = static_cast<int>(rows->cells.size()) / info.columns;
  return rows->rows > 0;
}

// Counts the leading marks that start at or before a, stopping at the first one beyond it; the
// marks must be in order of their start.
int FindMarkCount(const GrowableArray<ProofingMark>& marks, int a) {
  int kept = 0;
  while (kept < marks.count && marks[static_cast<uint16_t>(kept)].start <= a) ++kept;
  return kept;
}

// Both blocks of a split must get at least kSplitMargin characters; p is the number the old block
// would keep.
bool NearEnds(const CTextBlock* block, int p) {
  return p < kSplitMargin || p > block->length - kSplitMargin;
}

}  // namespace

// One limit passed is enough here, while NeedsMerge wants the block to be small in both length and
// lines.
bool NeedsSplit(const CTextBlock* block) {
  return block->length > kSplitAboveLength || block->line_count > kSplitAboveLines;
}

bool NeedsMerge(const CTextBlock* block) {
  return block->length < kMergeBelowLength && block->line_count < kMergeBelowLines;
}

// Only the block holding the caret is looked at. It is read again on each turn, because
// SplitTextBlock may have moved the caret into the new block, which may itself still be too large.
ErrorCode SplitWhileOvergrown(CEditorInstance* instance) {
  for (;;) {
    CTextBlock* block = instance->caret.block;
    if (!NeedsSplit(block)) return kOk;
    const ErrorCode rc = SplitTextBlock(instance, block);
    if (rc == kOk) {
      instance->layout_request_bits |= kLayoutBlocksSplit;
      continue;
    }
    // Between the split limits and the refuse limits a failed split is no error: the block just
    // stays large. Past the refuse limits the caller gets the split's own code.
    if (block->length > kRefuseAboveLength || block->line_count > kRefuseAboveLines) return rc;
    return kOk;
  }
}

// Moves an offset that falls inside a table to a boundary between rows, so that no row is divided.
// The result is the number of characters the old block keeps, or 0 when the position is too near
// an end of the block. The outermost cell is asked for, so a nested table moves with the row
// around it.
uint16_t AdjustSplitPosForTables(const CTextBlock* block, int p) {
  // p is the 0-based offset after the mark: the 1-based position p + 1.
  const int cell_index = FindOutermostCellAt(block, p + 1);
  if (cell_index != 0) {
    TableRows rows;
    const int16_t handle = block->cells[static_cast<uint32_t>(cell_index - 1)].table_handle;
    if (ReadRows(block, handle, &rows)) {
      // The ordinal is counted from 0: ordinal 7 in a table of 3 columns lies in row 7 / 3 + 1 =
      // 3.
      const int row = CellOrdinal(block, cell_index) / rows.columns + 1;
      int moved = 0;
      // From the last row on, the split goes behind the whole table part. A cell's last position
      // is 1-based, so it equals the number of characters up to and including the cell.
      if (row >= rows.rows) {
        moved = rows.Cell(block, rows.rows, rows.columns).last;
      } else {
        // Upwards first: the nearest row start that cuts no merged cell and leaves the old block
        // its margin. Row 1 is not tried, so this loop keeps at least one row in front of the
        // split.
        for (int r = row; r >= 2 && moved == 0; --r) {
          if (rows.RowCovered(block, r)) continue;
          const int before_row = rows.Cell(block, r, 1).first - 1;
          if (before_row >= kSplitMargin) moved = before_row;
        }
        // Then downwards, to the end of the first row whose successor is not covered from above.
        // The last row is always accepted, so moved is set when this loop ends.
        for (int r = row; moved == 0 && r <= rows.rows; ++r) {
          if (r == rows.rows || !rows.RowCovered(block, r + 1)) moved = rows.Cell(block, r, rows.columns).last;
        }
      }
      p = moved;
    }
  }
  return NearEnds(block, p) ? 0 : static_cast<uint16_t>(p);
}

// Looks for a paragraph mark (character 10) as near to offset a as possible. The low word of the
// result is the 1-based position of the first character to move. When it is 0, the high word tells
// why: 2 when marks were found but none could be used, 1 when there was no mark to try.
uint32_t FindParagraphSplitPos(const CTextBlock* block, int a) {
  const int length = block->length;
  // The distance over which both directions can be searched in step. For example, with 1000
  // characters, a = 300 and a margin of 50, n is 250: offsets 51 to 549 are tried outwards from
  // 300, and then 550 to 949 in the longer part.
  const int n = (a < length - a ? a : length - a) - kSplitMargin;
  bool tried = false;
  auto accept = [&](int j) -> uint16_t {
    if (j < 0 || j >= length || block->text[static_cast<uint32_t>(j)] != 10) return 0;
    tried = true;
    // j + 1 is the offset behind the mark, so the mark stays in the old block. The table step may
    // still move the place or reject it with 0, and the search then goes on.
    return AdjustSplitPosForTables(block, j + 1);
  };
  for (int i = 0; i < n; ++i) {
    if (uint16_t p = accept(a + i)) return p + 1u;
    if (uint16_t p = accept(a - i)) return p + 1u;
  }
  for (int j = a + (n > 0 ? n : 0); j < length - kSplitMargin; ++j) {
    if (uint16_t p = accept(j)) return p + 1u;
  }
  for (int j = kSplitMargin; j < a - (n > 0 ? n : 0); ++j) {
    if (uint16_t p = accept(j)) return p + 1u;
  }
  return tried ? 0x20000u : 0x10000u;
}

// Proposes an offset to search from, not yet a valid split: FindParagraphSplitPos turns it into
// one. A block with too many lines is divided by lines, any other near the middle of its text.
uint16_t FindSplitCandidate(const CTextBlock* block) {
  const int length = block->length;
  if (block->line_count > kSplitAboveLines) {
    // Above 20001 lines the first part is held to about 10000 lines rather than half: 30000 lines
    // give k = 10000, 12000 lines would give 6000.
    const int32_t k = block->line_count > 20001 ? 10000 : block->line_count / 2;
    const LineEntry& line = block->lines[static_cast<uint32_t>(k)];
    // A line that is not laid out, or has no first character set, gives no usable offset. The mark
    // that ends its paragraph is then found by counting marks up to the line's paragraph number.
    if ((line.flags & kLineNotLaidOut) == 0 && line.first_char != 0) return line.first_char;
    int marks = 0;
    for (int i = 0; i < length; ++i) {
      if (block->text[static_cast<uint32_t>(i)] == 10 && ++marks == line.paragraph && !NearEnds(block, i)) {
        return static_cast<uint16_t>(i);
      }
    }
    // The line's paragraph is the block's last: fall back to the middle of the text.
  }
  const int m = length / 2;
  const int ws = FindWordStartInBlock(block, m);
  const int we = FindWordEndInBlock(block, m);
  // The nearer edge of the word around the middle is taken, the end on a tie, and the bare middle
  // when that edge is too near the block's ends. With m = 500, a word start of 497 and an end of
  // 506, the distances are 3 and 6, so the result is 496.
  if (ws > kSplitMargin && m - ws < we - m) return static_cast<uint16_t>(ws - 1);
  if (we < length - kSplitMargin && m - ws >= we - m) return static_cast<uint16_t>(we);
  return static_cast<uint16_t>(m);
}

namespace {

// Moves a caret-like record (packed: fields are read and written whole, never by pointer)
// that lies at or after the split into the new block.
template <typename Position>
bool MovePosition(CTextBlock* old_block, CTextBlock* new_block, Position& at, uint16_t split) {
  // Runs after the old block was cut, since it subtracts the length and cell count that block has
  // left. With split 401 the old block keeps 400 characters: offset 405 becomes 5, and offset 400,
  // right at the boundary, becomes 0 in the new block. Cell 0 means no cell and stays 0.
  if (at.block != old_block || at.offset < split - 1) return false;
  at.block = new_block;
  at.offset = static_cast<uint16_t>(at.offset - old_block->length);
  if (at.cell != 0) at.cell = static_cast<uint16_t>(at.cell - old_block->cell_count());
  return true;
}

}  // namespace

namespace {

// Keeps caret, anchor and last caret on their characters after a mark went in at `at`.
void ShiftPositionsForMark(CEditorInstance* instance, CTextBlock* block, int at) {
  // A position exactly at the inserted mark moves behind it, together with the character it stood
  // before. This is needed only for an inserted mark; one that replaces a blank leaves the length
  // as it was.
  if (instance->caret.block == block && instance->caret.offset >= at) ++instance->caret.offset;
  if (instance->anchor.block == block && instance->anchor.offset >= at) ++instance->anchor.offset;
  if (instance->last_caret.block == block && instance->last_caret.offset >= at) ++instance->last_caret.offset;
}

bool OverHardLimits(const CTextBlock* block) {
  return block->length > kRefuseAboveLength || block->line_count > kRefuseAboveLines;
}

// The blank nearest the candidate, within a word's reach of it and away from the block's
// ends; -1 when there is none.
constexpr int kBlankReach = 64;

int NearestBlank(const CTextBlock* block, int at) {
  // Distance grows from 0, and at equal distance the blank to the left wins. The margin test comes
  // before the text is read, so it also keeps j inside the block.
  for (int i = 0; i <= kBlankReach; ++i) {
    for (const int j : {at - i, at + i}) {
      if (j >= kSplitMargin && j < block->length - kSplitMargin && block->text[static_cast<uint32_t>(j)] == 32) {
        return j;
      }
    }
  }
  return -1;
}

// A paragraph mark made where a block that has none must still be split: the blank nearest
// the candidate becomes the mark (no word changes), else the mark goes in at the candidate.
struct MadeMark {
  // -1: no mark was made, and UndoMark has nothing to do.
  int at = -1;
  bool replaced = false;
};

ErrorCode MakeMark(CEditorInstance* instance, CTextBlock* block, int candidate, MadeMark* made) {
  const WCHAR mark = 10;
  const int blank_at = NearestBlank(block, candidate);
  const bool blank = blank_at >= 0;
  const int at = blank ? blank_at : candidate;
  if (blank) {
    // The blank is deleted before the mark goes in at the same offset. If the second step fails
    // the blank is put back, so the words on both sides do not run together.
    ErrorCode rc = InsertDeleteText(instance, block, at + 1, -1, nullptr, true, 0);
    if (rc != kOk) return rc;
    rc = InsertDeleteText(instance, block, at, 1, &mark, true, 0);
    if (rc != kOk) {
      const WCHAR space = 32;
      (void)InsertDeleteText(instance, block, at, 1, &space, true, 0);
      return rc;
    }
  } else {
    const ErrorCode rc = InsertDeleteText(instance, block, at, 1, &mark, true, 0);
    if (rc != kOk) return rc;
    ShiftPositionsForMark(instance, block, at);
  }
  made->at = at;
  made->replaced = blank;
  return kOk;
}

void UndoMark(CEditorInstance* instance, CTextBlock* block, const MadeMark& made) {
  if (made.at < 0) return;
  (void)InsertDeleteText(instance, block, made.at + 1, -1, nullptr, true, 0);
  if (made.replaced) {
    const WCHAR space = 32;
    (void)InsertDeleteText(instance, block, made.at, 1, &space, true, 0);
  }
}

}  // namespace

// The search runs on the block's own marks first, and a mark is made only when it has none and is
// past the hard limits. InsertTextBlock then makes the new block, and the caret, anchor and last
// caret are moved last, since their new offsets depend on the cut block.
ErrorCode SplitTextBlock(CEditorInstance* instance, CTextBlock* block) {
  const uint16_t candidate = FindSplitCandidate(block);
  uint32_t found = FindParagraphSplitPos(block, candidate);
  MadeMark made;
  if ((found & 0xFFFF) == 0) {
    // Marks exist, but tables or the margins rule them all out. Another mark is not made in that
    // case, even past the hard limits.
    if ((found >> 16) == 2) return err::kSplitNoAcceptableMark;
    // No mark to split at. Below the hard limits the block stays whole and its text as the
    // user wrote it (the policy takes that failure as no error); past them, where the block
    // must be cut, the blank nearest the candidate becomes the mark, or a mark goes in where
    // there is no blank, so that no letter is lost.
    if (!OverHardLimits(block)) return err::kSplitNoPosition;
    const ErrorCode rc = MakeMark(instance, block, candidate < block->length ? candidate : block->length, &made);
    if (rc != kOk) return rc;
    instance->layout_request_bits |= kLayoutSplitMark;
    // The made mark goes through the same search as any other, so table rows and margins are
    // respected for it too. It can still be rejected, and the mark is then taken out again.
    found = FindParagraphSplitPos(block, made.at);
    if ((found & 0xFFFF) == 0) {
      UndoMark(instance, block, made);
      return err::kSplitNoPosition;
    }
  }
  const uint16_t split = static_cast<uint16_t>(found & 0xFFFF);
  const ErrorCode rc = InsertTextBlock(instance, block, split, nullptr, 0, 0);
  if (rc != kOk) {
    UndoMark(instance, block, made);
    return rc;
  }
  // The new block is linked directly behind the old one.
  CTextBlock* created = block->next;
  // MovePosition has to come first in the condition: the caret must be moved whatever its line
  // number is.
  if (MovePosition(block, created, instance->caret, split) && instance->caret.line >= block->line_count) {
    instance->caret.line = 1;
  }
  (void)MovePosition(block, created, instance->anchor, split);
  if (MovePosition(block, created, instance->last_caret, split)) {
    if (instance->last_caret.line >= block->line_count) instance->last_caret.line = 1;
    instance->last_caret.paragraph = static_cast<uint16_t>(instance->last_caret.paragraph - block->paragraph_count());
  }
  return kOk;
}

namespace {

// The new block's arrays, built in full before the old block is cut.
struct SplitPlan {
  // The 1-based position of the first character that moves; the old block keeps split - 1
  // characters. The run, paragraph, line and section numbers below are 1-based as well.
  uint16_t split = 0;
  uint16_t first_run = 0;        // f
  uint16_t first_paragraph = 0;  // h
  int32_t first_line = 0;        // o
  uint32_t first_anchor = 0;
  // The 0-based index of the first cell that moves, and so also the number of cells that stay;
  // first_element works the same way.
  uint32_t first_cell = 0;
  uint32_t first_element = 0;
  uint16_t first_section = 0;
  uint16_t kept_marks = 0;
  // Both handles stay 0 unless DivideTable gave the moved cells a table record of their own.
  int16_t divided_handle = 0;
  int16_t new_handle = 0;
  // The old part's record with its lower row count, written back only in CutOldBlock so that a
  // failed split leaves the table as it was.
  TableInfo kept_info{};
};

// The 1-based number of the first line at or beyond the paragraph, or the last line when there is
// none.
int32_t FirstLineOfParagraph(const CTextBlock* block, uint16_t paragraph) {
  for (int32_t i = 1; i <= block->line_count; ++i) {
    if (block->lines[static_cast<uint32_t>(i - 1)].paragraph >= paragraph) return i;
  }
  return block->line_count;
}

ErrorCode CopyText(const CTextBlock* old_block, CTextBlock* new_block, const SplitPlan& plan) {
  // The closing zero is copied with the text. With length 1000 and split 401, from is 400: 601
  // items are copied and the new length is 600.
  const uint32_t from = plan.split - 1u;
  if (!new_block->text.Append(old_block->text.data() + from, old_block->length - from + 1u)) return err::kSplitText;
  new_block->length = static_cast<uint16_t>(old_block->length - from);
  return kOk;
}

ErrorCode CopyRuns(const CTextBlock* old_block, CTextBlock* new_block, const SplitPlan& plan) {
  const uint32_t f = plan.first_run;
  if (!new_block->runs.Append(old_block->runs.data() + f - 1, old_block->runs.size() - f + 1)) return err::kSplitRunArray;
  const int shift = plan.split - 1;
  CharRun& first = new_block->runs[0];
  // The first run may begin before the split, and only its rest moves. A run of 30 from position
  // 391, split at 401, loses 10 and becomes a run of 20 from position 1; CutOldBlock leaves the
  // other 10 behind.
  first.length = static_cast<uint16_t>(first.length - (plan.split - first.start));
  first.start = 1;
  for (uint32_t i = 1; i < new_block->runs.size(); ++i) new_block->runs[i].start = static_cast<uint16_t>(new_block->runs[i].start - shift);
  return kOk;
}

ErrorCode CopyParagraphs(const CTextBlock* old_block, CTextBlock* new_block, const SplitPlan& plan) {
  // Entry h ends up in both blocks: here it leads the moved text, while in the old block
  // CutOldBlock turns it into the empty closing paragraph.
  const uint32_t h = plan.first_paragraph;
  if (!new_block->paragraphs.Append(old_block->paragraphs.data() + h - 1, old_block->paragraphs.size() - h + 1)) {
    return err::kSplitParagraphs;
  }
  const int shift = plan.split - 1;
  for (ParagraphEntry& entry : new_block->paragraphs) {
    entry.start = static_cast<uint16_t>(entry.start - shift);
    entry.end = static_cast<uint16_t>(entry.end - shift);
  }
  return kOk;
}

ErrorCode CopyLines(const CTextBlock* old_block, CTextBlock* new_block, const SplitPlan& plan) {
  const uint32_t o = static_cast<uint32_t>(plan.first_line);
  if (!new_block->lines.Append(old_block->lines.data() + o - 1, old_block->lines.size() - o + 1)) return err::kSplitLines;
  new_block->line_count = old_block->line_count - plan.first_line + 1;
  // A copy, not a reference: the loop below rewrites entry 0 first, and the later lines still need
  // its old values.
  const LineEntry first = new_block->lines[0];
  // The new block's top is the place its first line had in the document. The line tops are then
  // made relative to it, so no line moves on the page.
  InitBlockTop(new_block, SettledTop(old_block) + first.top);
  const bool laid_out = (first.flags & kLineNotLaidOut) == 0 && first.first_char != 0;
  // Without a laid-out first line the split itself gives the shift, and tops and row references
  // are left alone.
  const int shift = laid_out ? first.first_char : plan.split - 1;
  for (LineEntry& line : new_block->lines) {
    line.paragraph = static_cast<uint16_t>(line.paragraph - (first.paragraph - 1));
    // Offsets stay within the new text even for lines not laid out yet.
    line.first_char = static_cast<uint16_t>(line.first_char > shift ? line.first_char - shift : 0);
    if (!laid_out) continue;
    line.top -= first.top;
    if (line.row_reference > 0) {
      line.row_reference = line.row_reference < plan.first_line ? 0 : line.row_reference - plan.first_line + 1;
    }
  }
  new_block->lines[0].first_char = 0;
  if ((new_block->lines[0].cell_flags & kCellLine) != 0) new_block->lines[0].cell_flags |= kCellRowStartMoved;
  return kOk;
}

// Appends the items from the 0-based first on. Nothing to move is a success, and a failed
// allocation returns the caller's code, so each array reports its own error.
template <typename T>
ErrorCode CopyTail(const BlockArray<T>& from, uint32_t first, BlockArray<T>* to, ErrorCode code) {
  if (first >= from.size()) return kOk;
  return to->Append(from.data() + first, from.size() - first) ? kOk : code;
}

ErrorCode CopyPositioned(const CTextBlock* old_block, CTextBlock* new_block, SplitPlan* plan) {
  const int s = plan->split;
  const int shift = s - 1;
  plan->first_anchor = 0;
  while (plan->first_anchor < old_block->anchors.size() && old_block->anchors[plan->first_anchor].position < s) ++plan->first_anchor;
  // Anchors are sorted by position in practice; take every anchor at or after s.
  for (const ObjectAnchor& anchor : old_block->anchors) {
    if (anchor.position < s) continue;
    ObjectAnchor moved = anchor;
    moved.position = static_cast<uint16_t>(moved.position - shift);
    if (!new_block->anchors.Insert(new_block->anchors.size(), moved)) return err::kSplitAnchors;
  }
  // When the split lies in a cell, that outermost cell is the first to move. Otherwise it is the
  // first cell that ends at or behind the split, and with none left no cell moves.
  const int holding = FindOutermostCellAt(old_block, s);
  uint32_t first_cell = old_block->cells.size();
  if (holding != 0) {
    first_cell = static_cast<uint32_t>(holding - 1);
  } else {
    for (uint32_t i = 0; i < old_block->cells.size(); ++i) {
      if (old_block->cells[i].last >= s) {
        first_cell = i;
        break;
      }
    }
  }
  plan->first_cell = first_cell;
  ErrorCode rc = CopyTail(old_block->cells, first_cell, &new_block->cells, err::kSplitCells);
  if (rc != kOk) return rc;
  for (CellRecord& cell : new_block->cells) {
    // Positions at or before the last kept character become 0 instead of wrapping round in 16
    // bits: with shift 400, 405 becomes 5 and 390 becomes 0.
    cell.first = static_cast<uint16_t>(cell.first > shift ? cell.first - shift : 0);
    cell.last = static_cast<uint16_t>(cell.last > shift ? cell.last - shift : 0);
  }
  if (!old_block->elements.empty()) {
    plan->first_element = FindXmlElementEntry(old_block->elements.data(), static_cast<uint32_t>(shift), old_block->element_count());
    rc = CopyTail(old_block->elements, plan->first_element, &new_block->elements, err::kSplitElements);
    if (rc != kOk) return rc;
    for (XmlElementEntry& entry : new_block->elements) {
      entry.start = static_cast<uint16_t>(entry.start > shift ? entry.start - shift : 0);
      entry.end = static_cast<uint16_t>(entry.end > shift ? entry.end - shift : 0);
    }
  } else {
    plan->first_element = 0;
  }
  return kOk;
}

// Divides a table whose cells lie on both sides: the moved cells take a new part.
ErrorCode DivideTable(const CTextBlock* old_block, CTextBlock* new_block, SplitPlan* plan) {
  // Needs the cells CopyPositioned has already put into the new block. With no cell moved or none
  // kept, no table can lie on both sides.
  if (new_block->cells.empty() || plan->first_cell == 0) return kOk;
  const int16_t handle = new_block->cells[0].table_handle;
  // None left behind means the whole table moved, and it keeps its handle.
  const int left_behind = CountTableCells(old_block->cells.data(), static_cast<int>(plan->first_cell), handle);
  if (left_behind == 0) return kOk;
  TableInfo info{};
  if (!GetTableRecord(handle, &info) || info.columns == 0) return kOk;
  TableInfo moved = info;
  const int moved_cells = CountTableCells(new_block->cells.data(), static_cast<int>(new_block->cells.size()), handle);
  // Rows follow from the cells on each side: 20 cells in 4 columns with 8 left behind give 3 moved
  // rows and 2 kept ones.
  moved.rows = static_cast<uint16_t>(moved_cells / info.columns);
  moved.name = nullptr;
  // The copied record would share the name's storage with the old part, so the new part gets its
  // own copy.
  if (info.name != nullptr) {
    size_t length = 0;
    while (info.name[length] != 0) ++length;
    moved.name = new (std::nothrow) WCHAR[length + 1];
    if (moved.name == nullptr) return err::kSplitCells;
    std::memcpy(moved.name, info.name, sizeof(WCHAR) * (length + 1));
  }
  const uint32_t result = AddTableRecord(moved);
  // A result above 0xFFFF is a failure, and the name copy still belongs to this function.
  // Otherwise the result is the new handle.
  if (result > 0xFFFF) {
    delete[] moved.name;
    return err::kSplitCells;
  }
  plan->divided_handle = handle;
  plan->new_handle = static_cast<int16_t>(result);
  plan->kept_info = info;
  plan->kept_info.rows = static_cast<uint16_t>(left_behind / info.columns);
  // Cells of other tables that moved along, nested ones for instance, keep their handles.
  for (CellRecord& cell : new_block->cells) {
    if (cell.table_handle == handle) cell.table_handle = plan->new_handle;
  }
  return kOk;
}

// The section found at the last kept position is held by both blocks afterwards. A single entry
// from 1 to 1001 in a block of 1000 characters, split at 401, becomes 1 to 601 here, and
// CutOldBlock ends the old one at 401; the end counts the position behind the last character.
ErrorCode SplitSectionEntries(const CTextBlock* old_block, CTextBlock* new_block, SplitPlan* plan) {
  const int a = plan->split - 1;
  const GrowableArray<SectionEntry>& sections = old_block->sections;
  if (sections.items == nullptr) return err::kSplitSections;
  const uint16_t i = FindSectionAtPos(sections.items, a, sections.count);
  plan->first_section = i;
  new_block->sections.kind = kGrowableKindSections;
  if (new_block->sections.Resize(static_cast<uint16_t>(sections.count - i + 1)) != kOk) return err::kSplitSections;
  for (uint16_t k = i; k <= sections.count; ++k) {
    SectionEntry entry = sections[static_cast<uint16_t>(k - 1)];
    entry.start = static_cast<uint16_t>(entry.start > a ? entry.start - a : 1);
    entry.end = static_cast<uint16_t>(entry.end - a);
    new_block->sections[static_cast<uint16_t>(k - i)] = entry;
  }
  new_block->sections[0].start = 1;
  return kOk;
}

ErrorCode SplitProofingMarks(const CTextBlock* old_block, CTextBlock* new_block, SplitPlan* plan) {
  const int a = plan->split - 1;
  const GrowableArray<ProofingMark>& marks = old_block->proofing_marks;
  new_block->proofing_marks.kind = kGrowableKindProofing;
  plan->kept_marks = static_cast<uint16_t>(FindMarkCount(marks, a));
  const uint16_t moved = static_cast<uint16_t>(marks.count - plan->kept_marks);
  // With no mark to move, the new block's array stays empty and nothing is allocated.
  if (moved == 0) return kOk;
  if (new_block->proofing_marks.Resize(moved) != kOk) return err::kSplitProofing;
  for (uint16_t k = 0; k < moved; ++k) {
    ProofingMark mark = marks[static_cast<uint16_t>(plan->kept_marks + k)];
    mark.start = static_cast<uint16_t>(mark.start - a);
    mark.end = static_cast<uint16_t>(mark.end - a);
    new_block->proofing_marks[k] = mark;
  }
  return kOk;
}

// Each step only reads the old block, so a failure at any point leaves it whole. DivideTable comes
// last: it works on the copied cells, and it is the step that adds a record to the table store.
ErrorCode BuildNewBlock(const CTextBlock* old_block, CTextBlock* new_block, SplitPlan* plan) {
  ErrorCode rc = CopyText(old_block, new_block, *plan);
  if (rc == kOk) rc = CopyRuns(old_block, new_block, *plan);
  if (rc == kOk) rc = CopyParagraphs(old_block, new_block, *plan);
  if (rc == kOk) rc = CopyLines(old_block, new_block, *plan);
  if (rc == kOk) rc = CopyPositioned(old_block, new_block, plan);
  if (rc == kOk) rc = SplitSectionEntries(old_block, new_block, plan);
  if (rc == kOk) rc = SplitProofingMarks(old_block, new_block, plan);
  if (rc == kOk) rc = DivideTable(old_block, new_block, plan);
  return rc;
}

// Takes the references that now have a holder in both blocks. Cannot fail for ids the
// old block holds.
void TakeSharedReferences(CTextBlock* old_block, CTextBlock* new_block, const SplitPlan& plan) {
  // A run that begins right at the split moves as a whole and brings its font reference along.
  // Only a run cut in two has a second holder.
  if (old_block->Run(plan.first_run).start < plan.split) {
    if (CFontTable* fonts = ProcessFontTable()) {
      // TryAddRef takes a pointer, so it gets a local copy of the id rather than the address of a
      // field in the run record.
      int16_t id = new_block->runs[0].font_id;
      (void)fonts->TryAddRef(&id);
    }
  }
  (void)InternParagraphFormat(nullptr, static_cast<uint16_t>(old_block->Paragraph(plan.first_paragraph).format_id));
  (void)AddSectionEntryRefs(&new_block->sections[0]);
}

// Comes after the new block is complete, because what is dropped here exists only there from now
// on.
void CutOldBlock(CTextBlock* block, const SplitPlan& plan) {
  const uint16_t s = plan.split;
  block->length = static_cast<uint16_t>(s - 1);
  (void)block->text.Resize(s);
  block->text[s - 1u] = 0;
  const uint16_t f = plan.first_run;
  const bool run_began_at_split = block->Run(f).start == s;
  // A run that starts at the split has nothing left in the old block and is dropped. Otherwise it
  // stays and is shortened: from 391 with split 401 it keeps 10 characters.
  const uint16_t kept_runs = run_began_at_split && f > 1 ? static_cast<uint16_t>(f - 1) : f;
  (void)block->runs.Resize(kept_runs);
  CharRun& last_run = block->Run(kept_runs);
  last_run.length = static_cast<uint16_t>(s - last_run.start);
  const uint16_t h = plan.first_paragraph;
  (void)block->paragraphs.Resize(h);
  // The old text now ends with a mark, and the paragraph behind it is empty: it starts and ends at
  // the position of the closing zero.
  block->Paragraph(h).start = s;
  block->Paragraph(h).end = s;
  const int32_t o = plan.first_line;
  (void)block->lines.Resize(static_cast<uint32_t>(o) + 1);
  block->line_count = o;
  LineEntry& empty_line = block->Line(static_cast<uint32_t>(o));
  // Only the measurements of the moved text are cleared; the line keeps its top, its paragraph and
  // its first character.
  empty_line.measured_width = 0;
  empty_line.box_left = 0;
  empty_line.box_width = 0;
  empty_line.text_end = 0;
  empty_line.cell_flags = 0;
  if (o > 1 && (block->Line(static_cast<uint32_t>(o - 1)).cell_flags & kCellLine) != 0) {
    // The counterpart of kCellRowStartMoved in CopyLines: this row's table may go on in the next
    // block.
    block->Line(static_cast<uint32_t>(o - 1)).cell_flags |= kCellRowEndKept;
  }
  LineEntry trailing{};
  trailing.paragraph = static_cast<uint16_t>(empty_line.paragraph + 1);
  trailing.first_char = (empty_line.flags & kLineNotLaidOut) != 0 ? 0 : static_cast<uint16_t>(empty_line.first_char + 1);
  trailing.hidden_chars = 1;
  trailing.row_reference = kRowReferencePrevious;
  block->lines[static_cast<uint32_t>(o)] = trailing;
  // Anchors, cells and elements in front of the split stay.
  BlockArray<ObjectAnchor> kept{};
  for (const ObjectAnchor& anchor : block->anchors) {
    if (anchor.position < s) (void)kept.Insert(kept.size(), anchor);
  }
  // The old storage is freed before the record is overwritten. The plain copy then hands the
  // storage of kept to the block, so kept must not be freed as well.
  block->anchors.Free();
  block->anchors = kept;
  (void)block->cells.Resize(plan.first_cell);
  if (!block->elements.empty()) (void)block->elements.Resize(plan.first_element);
  GrowableArray<SectionEntry>& sections = block->sections;
  sections[static_cast<uint16_t>(plan.first_section - 1)].end = s;
  if (sections.count > plan.first_section) {
    (void)sections.Remove(plan.first_section, static_cast<uint16_t>(sections.count - plan.first_section));
  }
  if (block->proofing_marks.count > plan.kept_marks) {
    (void)block->proofing_marks.Remove(plan.kept_marks, static_cast<uint16_t>(block->proofing_marks.count - plan.kept_marks));
  }
  if (plan.new_handle != 0) (void)SetTableRecord(plan.divided_handle, plan.kept_info);
}

}  // namespace

// Works in two phases: the new block is built while the old one is only read, then references are
// taken and the old block is cut. On an error the new block's contents are freed and the old block
// is unchanged.
ErrorCode SplitTextBlockContents(CTextBlock* old_block, CTextBlock* new_block, uint16_t split) {
  // Both sides must get at least one character: split 2 keeps one, and a split equal to the length
  // moves one.
  if (split < 2 || split > old_block->length) return err::kSplitLock;
  SplitPlan plan;
  plan.split = split;
  plan.first_run = FindRunAtPos(old_block->runs.data(), split, old_block->run_count(), 1);
  plan.first_paragraph = FindParagraphAtPos(old_block->paragraphs.data(), split - 1, old_block->paragraph_count());
  plan.first_line = FirstLineOfParagraph(old_block, plan.first_paragraph);
  const ErrorCode rc = BuildNewBlock(old_block, new_block, &plan);
  if (rc != kOk) {
    if (plan.new_handle != 0) (void)ReleaseTableRecord(plan.new_handle, true);
    (void)FreeTextBlockContents(nullptr, new_block, false);
    return rc;
  }
  // Must come before the cut, which can drop or shorten the run whose start decides about the font
  // reference.
  TakeSharedReferences(old_block, new_block, plan);
  CutOldBlock(old_block, plan);
  return kOk;
}

}  // namespace qd
