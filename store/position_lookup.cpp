// Position lookups over the block list and the searches inside one block.
#include "store/position_lookup.h"

#include <cassert>

#include "core/editor_instance.h"
#include "format/section_format.h"
#include "format/section_geometry.h"
#include "layout/layout_pass.h"
#include "layout/line_format_record.h"
#include "layout/line_measuring.h"
#include "layout/line_position_map.h"
#include "layout/line_table.h"
#include "layout/pages.h"
#include "layout/text_flow.h"
#include "qdwin/kernel.h"
#include "store/block_position_cache.h"
#include "store/block_tops.h"
#include "store/section_entries.h"
#include "store/section_format_table.h"

namespace qd {

// Turns document positions, running numbers and points into a block and a place inside it, and
// back again. The block list is walked from its first block, except that FindBlockAtPos asks the
// position cache. Neighbouring blocks share one line and one paragraph, so these walks count one
// fewer for a block that has a successor, while cells and proofing items are counted in full.
// Offsets are 0-based, and line, paragraph, run and section numbers 1-based. For a point,
// FindBlockLineAtPoint picks the line and CharIndexAtPoint then measures its characters.
CTextBlock* FindBlockAtPos(const CEditorInstance* instance, int32_t position, uint16_t* offset) {
  if (instance->first_block == nullptr) {
    if (offset != nullptr) *offset = 0;
    return nullptr;
  }
  if (position < 0) position = 0;
  int32_t at = 0;
  CTextBlock* block = FindBlockAtPosFromCache(instance, position, &at);
#ifndef NDEBUG
  {
    const CTextBlock* walked = instance->first_block;
    int32_t rest = position;
    // A position on a boundary belongs to the later block: with a first block of length 10,
    // position 10 is offset 0 of the second.
    while (walked->next != nullptr && rest >= walked->length) {
      rest -= walked->length;
      walked = walked->next;
    }
    assert(walked == block && rest == at && "the remembered block position is stale");
  }
#endif
  // Positions past the end of the document become the end of its last block.
  if (at > block->length) at = block->length;
  if (offset != nullptr) *offset = static_cast<uint16_t>(at);
  return block;
}

namespace {

template <typename CountOf>
CTextBlock* FindBlockSubtractingShared(const CEditorInstance* instance, int32_t* number, CountOf count_of) {
  CTextBlock* block = instance->first_block;
  // The last line or paragraph of a block is counted as the first of the next. With 5 in the first
  // block, number 5 becomes number 1 of the second. The last block is not tested, so the number
  // returned may exceed its count.
  while (block != nullptr && block->next != nullptr && *number > count_of(block) - 1) {
    *number -= count_of(block) - 1;
    block = block->next;
  }
  return block;
}

bool IsBreakChar(WCHAR c) { return c == 10 || c == 11 || c == 12 || c == 14; }

// Whether x lies in the line's horizontal band; a line in the last column used on its page
// has no right limit unless it is a table line that does not reach the column's right edge.
bool InHorizontalBand(const CTextBlock* block, int32_t index, int32_t x) {
  const LineEntry& line = block->lines[static_cast<uint32_t>(index - 1)];
  if (x < line.box_left) return false;
  // Added in 64 bits, so that a large left edge and width cannot overflow.
  if (int64_t{x} < int64_t{line.box_left} + line.box_width) return true;
  const bool table_line = (line.cell_flags & kCellLine) != 0;
  if (table_line && (line.cell_flags & 0x40000) == 0) return false;
  const int columns = (line.flags & kLineOnColumnPage) != 0 ? GetPageColumnCount(block, index) : 1;
  return line.column >= columns;
}

// The point hit test on a loaded line: inside the text band strictly, within the text's
// width, and the line shows at least one character.
bool PointOnLineText(const LineFormatRecord& record, POINT point) {
  const int64_t band_bottom = int64_t{record.text_top} + record.text_height;
  const int64_t text_end = int64_t{record.text_start} + record.text_width;
  // Both horizontal ends count, so a point exactly at the right end of the text still hits the
  // line.
  return point.y > record.text_top && point.y < band_bottom && point.x >= record.text_start && point.x <= text_end &&
         ShownCount(record) > 0;
}

int32_t LineDocTop(const CEditorInstance* instance, const CTextBlock* block, int32_t line) {
  // The top stored in a line entry is relative to its block, and line is 1-based.
  return BlockTop(instance, block) + block->lines[line - 1].top;
}
int32_t LineDocBottom(const CEditorInstance* instance, const CTextBlock* block, int32_t line) {
  return LineDocTop(instance, block, line) + block->lines[line - 1].height;
}

// The nearest line below (forward) or above (backward) whose band holds x.
int32_t FindNeighbourLineAtX(const CEditorInstance* instance, const CTextBlock* block, int32_t line, int32_t x,
                             bool below, const CTextBlock** found_block, int32_t* found_line) {
  const int32_t reference_top = LineDocTop(instance, block, line);
  const CTextBlock* current = block;
  int32_t index = below ? line + 1 : line - 1;
  while (current != nullptr) {
    const int32_t limit = current->next != nullptr ? current->line_count - 1 : current->line_count;
    for (; below ? index <= limit : index >= 1; index += below ? 1 : -1) {
      const int32_t top = LineDocTop(instance, current, index);
      // Strict, so lines beside the reference line with the same top are passed over.
      const bool beyond = below ? top > reference_top : top < reference_top;
      if (beyond && InHorizontalBand(current, index, x)) {
        *found_block = current;
        *found_line = index;
        return top;
      }
    }
    current = below ? current->next : current->prev;
    if (current != nullptr) index = below ? 1 : current->line_count - 1;
  }
  // Zero tells the caller that no line was found; the two outputs are left untouched.
  return 0;
}

}  // namespace

CTextBlock* FindBlockOfLine(const CEditorInstance* instance, int32_t* number) {
  return FindBlockSubtractingShared(instance, number, [](const CTextBlock* b) { return b->line_count; });
}

CTextBlock* FindBlockOfParagraph(const CEditorInstance* instance, int32_t* number) {
  return FindBlockSubtractingShared(instance, number,
                                    [](const CTextBlock* b) { return static_cast<int32_t>(b->paragraph_count()); });
}

CTextBlock* FindBlockOfProofingItem(const CEditorInstance* instance, int32_t* number) {
  CTextBlock* block = instance->first_block;
  // Proofing items are not shared between blocks, so the whole count is subtracted.
  while (block != nullptr && block->next != nullptr && *number > block->proofing_marks.count) {
    *number -= block->proofing_marks.count;
    block = block->next;
  }
  return block;
}

CTextBlock* FindBlockOfTableCell(const CEditorInstance* instance, int32_t number, int32_t* index) {
  CTextBlock* block = instance->first_block;
  while (block != nullptr && number > block->cell_count()) {
    // A number beyond the last cell gives the last block with index 0, which stands for no cell.
    if (block->next == nullptr) {
      *index = 0;
      return block;
    }
    number -= block->cell_count();
    block = block->next;
  }
  *index = number;
  return block;
}

int32_t GetDocLineNumber(const CEditorInstance* instance, const CTextBlock* block, int32_t index) {
  for (const CTextBlock* b = instance->first_block; b != nullptr && b != block; b = b->next) index += b->line_count - 1;
  return index;
}

int32_t GetDocParagraphNumber(const CEditorInstance* instance, const CTextBlock* block, int32_t index) {
  for (const CTextBlock* b = instance->first_block; b != nullptr && b != block; b = b->next) {
    index += b->paragraph_count() - 1;
  }
  return index;
}

int32_t GetDocCellNumber(const CEditorInstance* instance, const CTextBlock* block, int32_t index) {
  // Zero stands for no cell and must not turn into the number of some earlier cell.
  if (index == 0) return 0;
  for (const CTextBlock* b = instance->first_block; b != nullptr && b != block; b = b->next) index += b->cell_count();
  return index;
}

int32_t GetParagraphNumberInBlock(const CEditorInstance* instance, const CTextBlock* block, uint16_t offset) {
  // Steps back one character, so an offset right after a mark counts with the paragraph that the
  // mark ends. With the mark at offset 4, offset 5 still gives the first paragraph.
  const int before = offset > 0 ? offset - 1 : 0;
  return GetDocParagraphNumber(instance, block, FindParagraphAtPosInBlock(block, before));
}

int32_t GetParagraphNumberAtPos(const CEditorInstance* instance, int32_t position) {
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  return block == nullptr ? 0 : GetParagraphNumberInBlock(instance, block, offset);
}

CTextBlock* FindBlockOfPage(const CEditorInstance* instance, uint16_t page, int32_t* line) {
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    // Runs to the last line of the block, so a line shared by two blocks is reported in the
    // earlier one.
    for (int32_t i = 1; i <= block->line_count; ++i) {
      if (block->lines[i - 1].page == page) {
        *line = i;
        return block;
      }
    }
  }
  *line = 0;
  return nullptr;
}

CTextBlock* FindBlockAtY(const CEditorInstance* instance, int32_t y) {
  CTextBlock* block = instance->first_block;
  while (block != nullptr && block->next != nullptr) {
    // The line array has one entry beyond line_count, and this 0-based index reaches it.
    const LineEntry& trailing = block->lines[static_cast<uint32_t>(block->line_count)];
    if (trailing.hidden_chars == 2) break;
    const CTextBlock* next = block->next;
    const LineEntry& first = next->lines[0];
    // A next block whose first line is flagged kLineOnColumnPage does not stop the walk here,
    // whatever its top.
    if ((first.flags & kLineOnColumnPage) == 0 && BlockTop(instance, next) + first.top > y) break;
    block = block->next;
  }
  return block;
}

uint16_t FindRunAtPos(const CharRun* runs, int position, uint16_t count, int flag) {
  if (count < 2) return 1;
  // A position beyond the last run falls to that last run.
  uint16_t found = count;
  for (uint16_t i = 0; i < count; ++i) {
    if (RunLast(runs[i]) >= position) {
      found = static_cast<uint16_t>(i + 1);
      break;
    }
  }
  // With flag 0, a position at the end of a run goes to an empty run that follows. If run 1 ends
  // at 4 and run 2 is empty, position 4 gives 2; with another flag it gives 1.
  if (flag == 0 && found < count && RunLast(runs[found - 1]) == position && runs[found].length == 0) ++found;
  return found;
}

uint16_t FindParagraphAtPos(const ParagraphEntry* entries, int offset, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    // Compares a 1-based end with a 0-based offset, so a mark belongs to the paragraph it ends.
    // With ends 5 and 11, offset 4 gives 1 and offset 5 gives 2; an offset past the last end gives
    // the last entry.
    if (EndPosition(entries[i].end) > static_cast<uint32_t>(offset)) return static_cast<uint16_t>(i + 1);
  }
  return count;
}

uint16_t FindSectionAtPos(const SectionEntry* entries, int offset, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    // The same rule as for paragraphs: the character at a section's end still belongs to that
    // section.
    if (EndPosition(entries[i].end) > static_cast<uint32_t>(offset)) return static_cast<uint16_t>(i + 1);
  }
  return count;
}

uint16_t FindParagraphAtPosInBlock(const CTextBlock* block, int offset) {
  if (block->paragraphs.empty()) return 0;
  return FindParagraphAtPos(block->paragraphs.data(), offset, block->paragraph_count());
}

int32_t FindLineAtPos(const LineEntry* lines, int offset, int32_t count) {
  // The entry after the last line marks where the lines stop, so the array needs count + 1
  // entries. An offset at or past it has no line.
  if (offset >= lines[count].first_char) return 0;
  for (int32_t i = 1; i <= count; ++i) {
    // A line that starts where the next one starts holds no character and cannot match.
    if (lines[i - 1].first_char <= offset && lines[i].first_char > offset) return i;
  }
  return 0;
}

int32_t FindLineAtPosInBlock(const CTextBlock* block, int offset) {
  if (block->lines.empty()) return 0;
  return FindLineAtPos(block->lines.data(), offset, block->line_count);
}

int32_t FindLastLineUpToParagraph(const LineEntry* lines, uint16_t paragraph, int32_t count) {
  int32_t found = 0;
  for (int32_t i = 1; i <= count + 1; ++i) {
    if (lines[i - 1].paragraph > paragraph) break;
    found = i;
  }
  return found > count ? 0 : found;
}

int32_t FindParagraphFirstLine(const LineEntry* lines, int32_t line) {
  while (line > 1 && lines[line - 2].paragraph == lines[line - 1].paragraph) --line;
  return line;
}

int32_t FindParagraphLastLine(const LineEntry* lines, int32_t line, int32_t count) {
  while (line < count && lines[line].paragraph == lines[line - 1].paragraph) ++line;
  return line;
}

int GetParagraphStartInBlock(const CTextBlock* block, int offset) {
  const int32_t line = FindLineAtPosInBlock(block, offset);
  // Without a line for the offset, the offset itself is returned. The answer comes from the line
  // table, whereas IsParagraphStart reads the text.
  if (line == 0) return offset;
  return block->lines[FindParagraphFirstLine(block->lines.data(), line) - 1].first_char;
}

bool IsParagraphStart(const CTextBlock* block, int offset) {
  // Offsets past the end are judged as the end of the block; the test looks at the character
  // before.
  const int at = offset < block->length ? offset : block->length;
  return at == 0 || block->text[at - 1] == 10;
}

bool IsAfterBreakChar(const CTextBlock* block, int offset) {
  const int at = offset < block->length ? offset : block->length;
  return at == 0 || IsBreakChar(block->text[at - 1]);
}

bool IsSeparatorInBlock(const CTextBlock* block, int offset) {
  // An offset equal to the length passes this test, because the text holds one unit beyond its
  // length.
  if (offset < 0 || offset > block->length) return true;
  return !IsCharAlphaNumericW(block->text[offset]);
}

bool IsPageBreakBefore(const CEditorInstance* instance, const CTextBlock* block, int offset,
                       bool with_column_breaks) {
  if (offset > 0) {
    const WCHAR before = block->text[offset - 1];
    if (before == 12 || (with_column_breaks && before == 14)) return true;
  } else if (block == instance->first_block) {
    return false;
  }
  const int16_t format_id = GetSectionStartingAt(block, offset);
  SectionFormat format{};
  return format_id != 0 && GetSectionFormat(format_id, &format) > 0 && (format.flags & kSectionNewPage) != 0;
}

// Needs at least one block with line entries, since the first block is read at once;
// CharIndexAtPoint checks for that before calling.
CTextBlock* FindBlockLineAtPoint(const CEditorInstance* instance, POINT point, int32_t* line, int mode) {
  CTextBlock* first = instance->first_block;
  int32_t y = point.y;
  const int32_t x = point.x < 0 ? 0 : point.x;
  const int32_t document_top = BlockTop(instance, first) + first->lines[0].top;
  // Points above the first line are treated as lying at its top.
  if (y < document_top) y = document_top;
  CTextBlock* block = first;
  for (; block != nullptr; block = block->next) {
    const int32_t last = block->line_count;
    const LineEntry& last_line = block->lines[static_cast<uint32_t>(last - 1)];
    // A block is searched when y lies above the top of its last line. The last block has no
    // successor to defer to, and lines on column pages are searched whatever y is.
    const bool search = y - BlockTop(instance, block) < last_line.top || block->next == nullptr ||
                        (last_line.flags & kLineOnColumnPage) != 0;
    if (!search) continue;
    const int32_t searched = block->next == nullptr ? last : last - 1;
    for (int32_t i = 1; i <= searched; ++i) {
      if (!InHorizontalBand(block, i, x)) continue;
      // The point may lie above this line rather than on it. Mode 1 then prefers the nearest line
      // above in the same horizontal band.
      if (y < LineDocBottom(instance, block, i)) {
        *line = i;
        const CTextBlock* above_block = nullptr;
        int32_t above = 0;
        if (mode == 1 && y < LineDocTop(instance, block, i) &&
            FindNeighbourLineAtX(instance, block, i, x, false, &above_block, &above) != 0) {
          *line = above;
          return const_cast<CTextBlock*>(above_block);
        }
        return block;
      }
      const int32_t next_top = BlockTop(instance, block) + block->lines[static_cast<uint32_t>(i)].top;
      // The next line starts at or above the bottom of this one, so there is no gap below to
      // settle and the search goes on.
      if (next_top <= LineDocBottom(instance, block, i)) continue;
      const CTextBlock* below_block = nullptr;
      int32_t below = 0;
      const int32_t below_top = FindNeighbourLineAtX(instance, block, i, x, true, &below_block, &below);
      if (below_top == 0) {
        *line = i;
        return block;
      }
      if (y < below_top) {
        // With this line ending at 100 and the next starting at 140, the middle is 120. At y 125,
        // modes 2 and 3 take the lower line and the others keep this one; at 110, mode 3 keeps it
        // too.
        const int32_t middle = (LineDocBottom(instance, block, i) + below_top) / 2;
        if (mode == 2 || (mode == 3 && y >= middle)) {
          *line = below;
          return const_cast<CTextBlock*>(below_block);
        }
        *line = i;
        return block;
      }
    }
  }
  // Reached when no line was chosen above, for instance below the end of the text.
  CTextBlock* last_block = instance->last_block;
  *line = last_block->line_count;
  return last_block;
}

// Returns -1 both for a miss and for a failure; status tells them apart, staying kOk when the
// point simply hits no text.
int32_t CharIndexAtPoint(HWND window, POINT point, HDC dc, CEditorInstance* instance, CTextBlock* block,
                         int32_t* line, int32_t* x, ErrorCode* status) {
  if (status != nullptr) *status = kOk;
  if (instance == nullptr || line == nullptr || instance->first_block == nullptr) return -1;
  // With a block given, *line is an input and must be a line of that block. Without one, both are
  // found from the point.
  if (block == nullptr) block = FindBlockLineAtPoint(instance, point, line, 1);
  if (block == nullptr || *line < 1 || *line > block->line_count) return -1;

  TextBlockAccess access{};
  // Once the lock is held, there is no early return: errors run on to the release at the end.
  ErrorCode rc = LockTextBlock(block, &access, true);
  if (rc != kOk) {
    if (status != nullptr) *status = rc;
    return -1;
  }
  LineFormatRecord record{};
  record.line_index = static_cast<uint32_t>(*line);
  SectionGeometry geometry{};
  LoadLineState(&access, &record, block, instance, &geometry);
  if (instance->positioned_object_count != 0) (void)CollectTextFlowRects(window, instance, block, &record, &access);

  int32_t offset = -1;
  if (PointOnLineText(record, point)) {
    const int n = ShownCount(record);
    // Makes room for n character positions before the line is measured.
    rc = GrowPositionBuffer(&access, n);
    if (rc == kOk) rc = MeasureLine(dc, nullptr, &record, instance, block, &access);
    if (rc == kOk) {
      int32_t snapped = static_cast<int32_t>(int64_t{point.x} - record.text_start);
      // CharIndexFromX counts from the first character shown, so first_shown is added to get the
      // offset. It works in x measured from text_start, which is added back for the caller below.
      offset = CharIndexFromX(access.positions, n, &snapped) + record.first_shown;
      if (x != nullptr) *x = static_cast<int32_t>(int64_t{record.text_start} + snapped);
    } else if (status != nullptr) {
      *status = rc;
    }
  }
  FreeTextFlowRects(&access);
  UnlockTextBlock(block, &access);
  return offset;
}

}  // namespace qd
