// Taking the old lines over after a change: the loop stops laying out as soon as a new line
// break meets an old one at the same place, and lines that only moved by the typed
// characters are not painted again.
//
// The take-over costs one pass over the block's remaining entries (their first characters
// move by the insertion), never a walk over the document.
#include "layout/line_loop.h"

#include <algorithm>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/layout_bits.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_table.h"
#include "layout/line_table_edit.h"
#include "layout/page_flow.h"
#include "layout/text_flow.h"
#include "objects/object_layout.h"
#include "render/view_invalidation.h"
#include "store/block_tops.h"
#include "store/text_block.h"
#include "tables/table_rows.h"

namespace qd {
namespace {

using namespace layout_bits;

bool SelectionEmpty(const CEditorInstance* instance) {
  return instance->caret.block == instance->anchor.block && instance->caret.offset == instance->anchor.offset;
}

// The offset behind which the selection ends in this block.
int32_t SelectionEndIn(const CEditorInstance* instance, const CTextBlock* block) {
  if (instance->caret.block == instance->anchor.block) {
    return std::max<int32_t>(instance->caret.offset, instance->anchor.offset);
  }
  return instance->caret.block == block ? instance->caret.offset : instance->anchor.offset;
}

bool IsOpenTableLine(const LineEntry& line) {
  return (line.cell_flags & kCellLine) != 0 && (line.cell_flags & kCellFirstOfRow) == 0;
}

// Entries still flagged new at `from` and behind hold no layout. Once the walk is past the
// caret their paragraphs (opened by marks typed before it) are laid out above, so they go.
// Without `to_end` only the run of them at `from` goes (the walk tries a take-over after
// every line, so it must not look further each time).
void DropNewEntries(CTextBlock* block, TextBlockAccess* access, int32_t from, bool to_end) {
  for (int32_t index = from; index <= block->line_count && block->line_count > 1;) {
    const bool stale = (block->Line(static_cast<uint32_t>(index)).flags & kLineNotLaidOut) != 0;
    // The walk goes on at `from`: an entry stays there for it to overwrite.
    if (!to_end && (!stale || index == block->line_count)) break;
    if (!stale || RemoveLineEntries(block, 0, index, 1) != kOk) ++index;
  }
  access->lines = block->lines.data();
  access->line_count = block->line_count;
}

// The old entries from `from` to the trailing one move by the inserted characters; their
// paragraph index is raised to the record's where lower.
void ShiftFollowingLines(CTextBlock* block, int32_t from, int32_t insertion, uint16_t paragraph) {
  for (int32_t index = from; index <= block->line_count + 1; ++index) {
    LineEntry& line = block->Line(static_cast<uint32_t>(index));
    line.first_char = static_cast<uint16_t>(std::clamp<int32_t>(line.first_char + insertion, 0, block->length));
    if (index <= block->line_count && line.paragraph < paragraph) line.paragraph = paragraph;
  }
}

int32_t ParagraphEnd(const TextBlockAccess* access, uint16_t paragraph) {
  if (paragraph < 1 || paragraph > access->paragraph_count) return access->text_length + 1;
  return static_cast<int32_t>(EndPosition(access->paragraphs[paragraph - 1].end));
}

}  // namespace

int32_t GetReferenceTop(const CTextBlock* block, const LineEntry* lines, int32_t line, int32_t fallback) {
  if (line < 1 || line > block->line_count + 1) return fallback;
  const LineEntry& entry = lines[line - 1];
  const bool cell_line = (entry.cell_flags & kCellLine) != 0;
  const bool uses_reference = (entry.cell_flags & kCellFirstOfRow) != 0 ||
                              (!cell_line && entry.row_reference != kRowReferencePrevious);
  if (!uses_reference) return fallback;
  const int32_t row_reference = line <= block->line_count ? FindStoredRowReference(block, line) : entry.row_reference;
  if (row_reference == 0) return SettledTop(block) + lines[0].top;
  if (row_reference >= 1 && row_reference <= block->line_count) {
    const LineEntry& reference = lines[row_reference - 1];
    return SettledTop(block) + reference.top + reference.height;
  }
  return fallback;
}

int IsLineUnchangedAfterTyping(const LineEntry* lines, const LineFormatRecord& record, const CTextBlock* block,
                               const WCHAR* text, const CEditorInstance* instance) {
  const int32_t insertion = instance->pending_insertion_length;
  if ((instance->style_options & kStyleOwnBackground) != 0 || !SelectionEmpty(instance)) return 1;
  if ((instance->layout_request_bits & (kRequestFromLineAbove | kRequestFromPreviousParagraph)) != 0) return 1;
  if (insertion >= 10 || insertion <= -10) return 1;
  const int32_t next_start = FollowingLineStart(record, text, block->length);
  if (TextEndsAfter(record, text, block->length, next_start)) return 1;
  const auto index = static_cast<int32_t>(record.line_index);
  if (index > block->line_count) return 1;
  const LineEntry& old = lines[index - 1];
  if ((old.flags & kLineNotLaidOut) != 0) return 1;
  const bool caret_block = instance->caret.block == block;
  const int caret = instance->caret.offset;
  if (caret_block && caret >= record.line_start && caret < next_start) return 1;  // the caret's line
  const bool after_caret = caret_block && record.line_start >= caret;
  const int32_t expected = old.first_char + (after_caret ? insertion : 0);
  if (record.line_start != expected) return 1;
  // Its end too: a word that wrapped down or came back up changes the line's text.
  const LineEntry& old_next = lines[index];
  if (index < block->line_count && (old_next.flags & kLineNotLaidOut) != 0) return 1;
  const bool next_after_caret = caret_block && next_start >= caret;
  if (next_start != old_next.first_char + (next_after_caret ? insertion : 0)) return 1;
  return record.top == BlockTop(instance, block) + old.top ? 0 : 1;
}

int32_t ResyncWithOldLines(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block,
                           TextBlockAccess* access, LineFormatRecord* record, int32_t next_start, LayoutPass* pass,
                           const SectionGeometry& geometry) {
  const auto i = static_cast<int32_t>(record->line_index);
  const int32_t s = next_start;
  const int32_t insertion = instance->pending_insertion_length;
  // 1. Not yet: the change is not passed, or nothing old is there to take over.
  if (s <= SelectionEndIn(instance, block) || s <= instance->format_through_position) return i;
  if ((record->table_position != 0 && s <= record->table_position) ||
      (record->keep_range_end != 0 && s <= record->keep_range_end)) {
    return i;
  }
  if (i <= 1 || i > block->line_count) return i;
  if (IsOpenTableLine(block->Line(static_cast<uint32_t>(i)))) return i;
  // Only laid-out lines can be taken over, and none of the stale new ones may stay behind.
  DropNewEntries(block, access, i, false);
  const LineEntry old = block->Line(static_cast<uint32_t>(i));
  if ((old.flags & kLineNotLaidOut) != 0) return i;
  const int32_t paragraph_end = ParagraphEnd(access, record->paragraph);
  const bool past_paragraph = s >= paragraph_end;
  // 2. The next old line begins where the new one does, at its old place: the rest stands.
  if (old.first_char == s - insertion &&
      (past_paragraph || (instance->layout_request_bits & kRequestFromPreviousParagraph) == 0)) {
    const int32_t must_begin = GetReferenceTop(block, access->lines, i, record->top);
    if (StoredLineLandsAt(instance, block, i, must_begin) && old.column == record->column &&
        (instance->layout_request_bits & kRequestShiftFollowingBlocks) == 0) {
      DropNewEntries(block, access, i + 1, true);
      ShiftFollowingLines(block, i, insertion, record->paragraph);
      return block->line_count + 1;
    }
  }
  // 3. Not here.
  if (!past_paragraph) return i;
  const LineEntry& before = block->Line(static_cast<uint32_t>(i - 1));
  const int32_t old_top_i = old.top;
  const int32_t before_top = before.top;
  const int32_t block_top = BlockTop(instance, block);
  if (IsYInsidePositionedObject(window, instance, std::min(old_top_i, before_top) + block_top) != 0) return i;
  const int32_t objects_bottom = GetPositionedObjectsBottom(window, instance);
  if (objects_bottom != 0 && objects_bottom > block_top + before.top) return i;
  // Outside page view the lines behind only stack: placing them needs no page frame, and
  // re-breaking them would give the same breaks. Table rows are laid out with their rows,
  // which only the page view's placement does (a block with cells keeps the full layout);
  // a host that collects the update area gets it line by line, as the lines are laid out.
  if ((geometry.filled & kGeometryVertical) == 0 &&
      ((instance->view_mode & kViewPageView) != 0 || block->cell_count() != 0 ||
       (instance->behaviour_options & kBehaviourHostedDisplay) != 0 ||
       (instance->behaviour_options2 & kBehaviour2CollectUpdateRect) != 0)) {
    return i;
  }
  // 4. The old lines of the record's paragraph that were not reached go; the rest is placed again.
  int32_t stale = 0;
  while (i + stale <= block->line_count - 1 &&
         block->Line(static_cast<uint32_t>(i + stale)).paragraph == record->paragraph) {
    ++stale;
  }
  if (stale > 0 && RemoveLineEntries(block, 0, i, stale) == kOk) {
    access->lines = block->lines.data();
    access->line_count = block->line_count;
  }
  if (IsOpenTableLine(block->Line(static_cast<uint32_t>(i)))) return i;
  DropNewEntries(block, access, i, true);
  const int32_t old_top = BlockTop(instance, block) + block->Line(static_cast<uint32_t>(i)).top;
  ShiftFollowingLines(block, i, insertion, 0);
  int32_t reported = 0;
  for (int32_t index = i; index <= block->line_count && reported == 0; ++index) {
    int32_t placed = index;
    reported = AssignLinePage(instance, block, &placed);
  }
  const int32_t new_top = BlockTop(instance, block) + block->Line(static_cast<uint32_t>(i)).top;
  if (new_top != old_top && new_top < pass->paint_bottom) {
    const LineEntry& previous = block->Line(static_cast<uint32_t>(i - 1));
    const int32_t from = (previous.flags & kLineOnColumnPage) != 0 ? BlockTop(instance, block) + previous.top : new_top;
    InvalidateYBand(window, dc, instance, from, pass->paint_bottom);
  }
  const LineEntry& trailing = block->Line(static_cast<uint32_t>(block->line_count + 1));
  if (reported == 0) return block->line_count;
  if (trailing.hidden_chars == kTrailingTextCut && reported >= block->line_count) return block->line_count;
  return reported;
}

}  // namespace qd
