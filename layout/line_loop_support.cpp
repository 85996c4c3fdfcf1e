// The smaller steps of the line loop: growth of auto-sizing windows, the keep rules at a
// paragraph's end in page view, the marks beside a line, and the trailing entry.
#include <algorithm>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/caret.h"
#include "layout/layout_bits.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_loop.h"
#include "layout/line_table.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_layout.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/view_invalidation.h"
#include "store/block_tops.h"
#include "store/section_entries.h"
#include "store/text_block.h"
#include "tables/table_rows.h"

namespace qd {
namespace {

using namespace layout_bits;

// zoom * limit / 100 pixels, 0x7FFF when the product passes 3276699.
int32_t ScaledLimit(int32_t limit, int zoom) {
  // The product is formed in 64 bits, so a large limit at a high zoom cannot wrap. The cap sets in
  // exactly where the quotient would reach 0x7FFF: 3276699 still gives 32766, while a limit of
  // 1000 at zoom 150 gives 1500.
  const int64_t product = static_cast<int64_t>(zoom) * limit;
  return product > 3276699 ? 0x7FFF : static_cast<int32_t>(product / 100);
}

// True when at least one of the given flags is set, so a combined mask asks for "either", not for
// "both".
bool Has(const LineEntry& line, uint32_t flags) { return (line.flags & flags) != 0; }

// Gives 0 when the line broke inside a word or ended with the text, so that the comparisons with
// 10, 12 and 14 in DrawLineEndMarks fail without a test of their own.
WCHAR EndingChar(const LineFormatRecord& record, const WCHAR* text, int length) {
  if ((record.flags & kLineEndsInWord) != 0 || record.line_end >= length) return 0;
  return text[record.line_end];
}

}  // namespace

bool CheckAutoSizeGrowth(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block,
                         const LineFormatRecord& record, int32_t bottom, LayoutPass* pass) {
  // An object may reach lower than the line itself. Its bottom counts from the block's top, hence
  // BlockTop is added before the two are compared; 0 leaves the line's bottom as it is.
  const int32_t objects = GetMaxObjectBottom(instance, block, 1, block->length + 1);
  if (objects != 0) bottom = std::max(bottom, BlockTop(instance, block) + objects);
  RECT window_rect{};
  GetWindowRect(window, &window_rect);
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  uint16_t request = 0;
  // The limit is held against the window's present height, not the height it would grow to. At
  // zoom 200 a limit of 400 becomes 800 pixels: a window 799 high still asks to grow, one 800 high
  // does not.
  if (bottom > instance->document_height && window_rect.bottom - window_rect.top < ScaledLimit(instance->auto_size_limits[1], zoom) &&
      (instance->state_bits & kAutoGrowHeight) != 0) {
    request |= kGrowHeight;
  }
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int64_t wider = static_cast<int64_t>(window_rect.right - window_rect.left) +
                        TwipsToPixels(pass->overflow_width, dpi, zoom);
  // Unlike the height, the width is tested with the overflow already added: a window 300 wide with
  // 120 pixels of overflow makes 420 and does not ask when the limit is 400.
  if ((record.alignment_and_hidden & kHiddenCountMask) != 0 && wider < ScaledLimit(instance->auto_size_limits[0], zoom) &&
      (instance->state_bits & kAutoGrowWidth) != 0) {
    request |= kGrowWidth;
  }
  // Assigned even when it is 0, so a request left by an earlier line does not survive this check.
  pass->grow_request = request;
  return request != 0;
}

// Line numbers count from 1 here, so line k is lines[k - 1]. A result equal to `line` means that
// nothing has to be laid out again.
int32_t ApplyKeepRulesAtParagraphEnd(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block,
                                     int32_t line, LineEntry* lines, const WCHAR* text) {
  const int32_t n = line;
  if (n < 1 || n > block->line_count) return n;
  const uint16_t paragraph = lines[n - 1].paragraph;
  int32_t f = n;
  int32_t b = 0;
  int32_t last_break = 0;
  for (int32_t index = n; index >= 1 && lines[index - 1].paragraph == paragraph; --index) {
    f = index;
    if (Has(lines[index - 1], kLineBeginsColumn)) {
      b = index;
      if (last_break == 0) last_break = index;
    }
  }
  // Earlier lines tied to this paragraph by keep-with-next are gathered only for the invalidation
  // at the end; the choice of the line does not use them.
  int32_t kept = f;
  while (kept > 1 && Has(lines[kept - 2], kLineKeepWithNext)) --kept;
  int32_t chosen = n;
  if (b != 0) {
    chosen = f;
    const LineEntry& head = lines[f - 1];
    if (Has(head, kLineWidowOrphanMask) && !Has(head, kLineKeepTogether) && !Has(lines[n - 1], kLinePageBreakBefore)) {
      chosen = ApplyWidowOrphanLines(block, f, n, b);
    }
    // If the line before the chosen one must stay with its successor, moving the chosen line alone
    // would part them, so the start backs up further, possibly into earlier paragraphs.
    if (chosen > 1 && Has(lines[chosen - 2], kLineKeepWithNext) && !Has(lines[b - 1], kLinePageBreakBefore)) {
      chosen = BackUpOverKeepWithNext(block, chosen, chosen - 1);
    }
    // A 12 or 14 right before a line means that the text itself asked for the break there. The
    // first line of the block may have no character before it, hence the test for a negative
    // offset.
    const auto forced_at = [&](int32_t line) {
      const int before = lines[line - 1].first_char - 1;
      return before >= 0 && (text[before] == 12 || text[before] == 14);
    };
    int32_t breaking_line = b;
    // A chosen line that already begins a column or section has nowhere to move, and a break
    // demanded by the text stays where it is. Both cases fall back to n, "no change".
    if (Has(lines[chosen - 1], kLineBeginsColumn | kLineBeginsSection) || forced_at(b)) chosen = n;
    // Over more than one break (or from a paragraph that begins its page) the last break
    // keeps its widow rule too: the last line does not stand alone, as page placement does
    // it when it meets that break.
    if (chosen == n && last_break > b && Has(head, kLineWidowOrphanMask) && !Has(head, kLineKeepTogether) &&
        !Has(lines[n - 1], kLinePageBreakBefore) && !forced_at(last_break)) {
      const int32_t widow = ApplyWidowOrphanLines(block, f, n, last_break);
      if (widow > b && widow < last_break && !Has(lines[widow - 1], kLineBeginsColumn | kLineBeginsSection)) {
        chosen = widow;
        breaking_line = last_break;
      }
    }
    if (chosen != n) {
      // The chosen line takes over the place of the line that used to begin the new column, so
      // that layout resumed from it starts there. The two begin flags are cleared before they are
      // copied, or a stale one would remain set.
      LineEntry& target = lines[chosen - 1];
      const LineEntry& breaking = lines[breaking_line - 1];
      target.page = breaking.page;
      target.page_in_section = breaking.page_in_section;
      target.column = breaking.column;
      target.top = breaking.top;
      target.header_extent = breaking.header_extent;
      target.footer_extent = breaking.footer_extent;
      target.flags = (target.flags & ~(kLineBeginsPage | kLineBeginsColumn)) |
                     (breaking.flags & (kLineBeginsPage | kLineBeginsColumn));
    }
  }
  InvalidateLineRange(window, dc, instance, block, std::min(kept, f), n, false);
  return chosen;
}

void DrawLineEndMarks(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block,
                      const LineFormatRecord& record, const WCHAR* text, const SectionGeometry& /*geometry*/,
                      uint32_t target) {
  if (target == kDrawPrinter) return;
  const bool screen = target == kDrawScreen;
  // Targets other than the screen and the printer get the marks only on request.
  if (!screen && (instance->layout_request_bits & kRequestScreenMarks) == 0) return;
  uint16_t shown = instance->control_char_bits;
  if ((instance->view_mode & kViewPageView) == 0 && (instance->style_options & kStyleShowControls) != 0) shown = 0xFFFF;
  const WCHAR ending = EndingChar(record, text, block->length);
  const bool hyphen_end = (record.flags & (kLineHyphenated | kLineOptionalHyphen)) != 0;
  // On a hyphenated line the end mark's width is not added. With text starting at 20 and 300 wide,
  // the mark sits at 320; a plain line with an end mark of 8 puts it at 328.
  const int32_t mark_x = record.text_start + record.text_width + (hyphen_end ? 0 : record.end_mark_width);
  const int32_t baseline = record.text_top + record.ascent;
  const int32_t to_right = record.text_area_right - mark_x;
  if ((ending == 12 || ending == 14) && (shown & kControlBreakLines) != 0 && to_right > 0) {
    DrawEditMark(window, dc, instance, mark_x, baseline, to_right, kMarkBreakLine, target);
  }
  // A line feed that is the block's last character gets no section mark, because no character
  // follows it in this block.
  if (ending == 10 && (shown & kControlSectionEnds) != 0 && to_right > 0 && record.line_end + 1 < block->length &&
      GetSectionStartingAt(block, record.line_end + 1) != 0) {
    DrawEditMark(window, dc, instance, mark_x, baseline, to_right, kMarkSectionBreak, target);
  }
  // One field carries both the count of hidden characters and the alignment, so each is masked out
  // before use. Right-aligned text is marked at the start, centred text at both sides, the rest at
  // the end.
  const int hidden = record.alignment_and_hidden & kHiddenCountMask;
  if (hidden != 0) {
    const uint16_t where = record.alignment_and_hidden & kAlignMask;
    const int32_t height = static_cast<int32_t>(record.text_height);
    if (where == kAlignRight || where == kAlignCentre) {
      DrawEditMark(window, dc, instance, record.box_left, record.text_top, height, kMarkHiddenAtStart, target);
    }
    if (where != kAlignRight) {
      DrawEditMark(window, dc, instance, record.box_right, record.text_top, height, kMarkHiddenAtEnd, target);
    }
  }
}

void WriteTrailingLineEntry(LineEntry* entry, const WCHAR* /*text*/, const LineFormatRecord& record, CTextBlock* block,
                            CEditorInstance* instance, int32_t bottom, LineEntry* lines) {
  const bool scrolls = (instance->view_mode & kViewScrollsVertically) != 0;
  // A cut can happen only in a control that does not scroll. The trailing entry then describes the
  // record's line, which does not fit, instead of the end of the text.
  const bool cut = !scrolls && bottom > instance->document_height;
  LineEntry trailing{};
  trailing.page = static_cast<uint16_t>(record.page);
  trailing.page_in_section = record.page_shown;
  trailing.column = static_cast<uint16_t>(record.column);
  trailing.paragraph = static_cast<uint16_t>(record.paragraph + 1);
  trailing.first_char = block->length;
  trailing.hidden_chars = kTrailingNormal;
  const auto index = static_cast<int32_t>(entry - lines) + 1;
  trailing.row_reference = FindRowBottomLine(block, index);
  // The text ends at the bottom of the last line; a block with a successor ends where its
  // closing empty line begins, because that line goes on as the next block's first.
  int32_t top = cut || block->next != nullptr ? record.top : record.bottom;
  if (!scrolls) top = std::min(top, instance->document_height);
  int32_t text_top = top;
  if (cut) {
    trailing.paragraph = record.paragraph;
    trailing.first_char = static_cast<uint16_t>(record.line_start);
    trailing.hidden_chars = kTrailingTextCut;
    trailing.text_height = record.text_height;
    trailing.row_reference = record.row_reference;
    text_top = record.text_top;
  }
  // The record works in document coordinates, the table in offsets from the block's top.
  trailing.top = top - BlockTop(instance, block);
  // Only an earlier line may serve as reference. The entry then begins below it, whatever was
  // computed above: a reference at 40 with height 18 gives 58.
  if (trailing.row_reference >= 1 && trailing.row_reference < index) {
    const LineEntry& reference = lines[trailing.row_reference - 1];
    trailing.top = reference.top + reference.height;
  }
  if (cut) {
    const AnchorPosition anchor = instance->anchor;
    // A caret in the text cut off would have no visible place, so it is shown at the end of the
    // last line that fits. Its offset is kept and only x and y change; index > 1 ensures that
    // there is such a line.
    if (anchor.block == block && anchor.offset >= trailing.first_char && index > 1) {
      const LineEntry& shown = lines[index - 2];
      const bool hyphen = (shown.flags & (kLineHyphenated | kLineOptionalHyphen)) != 0;
      AnchorPosition moved = anchor;
      moved.x = shown.text_end + (hyphen ? 0 : shown.end_mark_width);
      moved.y = BlockTop(instance, block) + shown.top;
      instance->anchor = moved;
    }
    // The overflow mark is requested only when the state changes, not on every pass over text that
    // still does not fit.
    if ((instance->style_options & kStyleTextDoesNotFit) == 0) {
      instance->style_options |= kStyleTextDoesNotFit;
      instance->layout_request_bits |= kRequestOverflowMark;
    }
  } else if (block->next == nullptr) {
    // Only the last block can tell that the whole text fits; one with a successor leaves the bit
    // alone.
    instance->style_options &= ~kStyleTextDoesNotFit;
  }
  trailing.text_start = 0;
  trailing.text_end = 0;
  // Both values are stored relative to `top` in 16 bits, so they are clamped rather than wrapped.
  // A cut line at 500 with its text at 503 and its bottom at 520 stores 3 and 20.
  trailing.text_top = static_cast<int16_t>(std::clamp<int32_t>(text_top - top, -32768, 32767));
  trailing.height = static_cast<int16_t>(std::clamp<int32_t>(bottom - top, 0, 32767));
  *entry = trailing;
}

}  // namespace qd
