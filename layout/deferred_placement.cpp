#include "layout/deferred_placement.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "edit/key_translation.h"
#include "edit/typed_char_buffer.h"
#include "fields/footnote_area.h"
#include "format/section_geometry.h"
#include "format/section_geometry_walk.h"
#include "format/section_header_footer.h"
#include "layout/layout_bits.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_table.h"
#include "layout/page_reassignment.h"
#include "layout/page_run.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/block_tops.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/text_block.h"

namespace qd {

// What a plain block's lines give the deferred walk: the bottoms of its lines summed from
// the block's top (bottoms[i] for lines 1..i), read once a typing burst.
struct BlockSummary {
  const LineEntry* lines = nullptr;  // the table it was read from
  int32_t line_count = 0;
  uint16_t length = 0;
  uint16_t column = 0;  // every line's
  bool plain = false;
  bool paged = false;    // plain, in column 1, with no break rule: pages follow by arithmetic
  bool pending = false;  // lines between page starts not written
  std::vector<int32_t> bottoms;
  // The lines the last walk left: [first, end) of each run, after a written line first - 1.
  std::vector<std::pair<int32_t, int32_t>> left;
};

// At most one window of a thread defers at a time; its instance is the one whose first block
// is `first_block` (a block is inserted or deleted only after the placement is finished).
struct DeferredPlacement {
  HWND window = nullptr;
  const CTextBlock* first_block = nullptr;
  std::unordered_map<const CTextBlock*, BlockSummary> blocks;
  CTextBlock* first_pending = nullptr;  // no block before it waits
  bool ripple_met_first = false;        // the ripple under way passed first_pending
  // The header and footer extents of the pages this ripple opened, by section format,
  // header and footer links and kinds (nothing a ripple does changes them).
  struct TextArea {
    int16_t format_id;
    uint16_t links[kHeaderFooterKinds];
    int header_kind, footer_kind;
    int16_t header, footer;
  };
  std::vector<TextArea> text_areas;
  // The run of one line height at the end (kept on the instance, see layout/uniform_tail.h)
  // is scanned for at most once a ripple; a walk from a block before it that met a block of
  // another kind leaves that block here: no block of the ripple before it begins the run.
  bool scanned_in_ripple = false;
  const CTextBlock* breaks_run = nullptr;
  // The blocks from `tail` on wait whole: `tail` stands where it belongs, `tail_owed` twips
  // below where it stood when it began to wait; its lines and the blocks after it hold what
  // they held then. The document ends on page `tail_pages`, whose bottom is `tail_bottom`.
  CTextBlock* tail = nullptr;
  int64_t tail_owed = 0;
  int32_t tail_pages = 0;
  int32_t tail_bottom = 0;
};

namespace {

constexpr uint16_t kPageViewScrolling = layout_bits::kViewPageView | layout_bits::kViewScrollsVertically;
constexpr uint32_t kNeedsFullPlacement = kLineParagraphObjects | kLineHoldsObjects | kLinePageBreakBefore;
constexpr uint32_t kPlacementFlags = kLineBeginsPage | kLineBeginsColumn | kLineRepeatedHeaderRow;
constexpr uint32_t kBreakRuleFlags = kLineKeepTogether | kLineWidowOrphanMask;
constexpr WCHAR kPageBreakChar = 12;
constexpr WCHAR kColumnBreakChar = 14;
// Blocks beginning this far below the view's bottom are deferred (about six pages): a paint
// reaching within half of it finishes the placement first.
constexpr int32_t kDeferBelowView = 100000;
// How far a pass's first block is looked for before the first pending block.
constexpr int kPrecedesSearch = 64;

// FinishPendingPlacement; `as_answered` when no edit came since the last ripple (debug builds
// then check that the lines are placed as the deferred walk left them and the answers given
// for the blocks that waited whole).
void FinishPlacement(CEditorInstance* instance, bool as_answered);

thread_local HWND t_typing_window = nullptr;
thread_local DeferredPlacement* t_state = nullptr;

DeferredPlacement* StateHeld(const CEditorInstance* instance) {
  return t_state != nullptr && instance != nullptr && instance->first_block != nullptr &&
                 t_state->first_block == instance->first_block
             ? t_state
             : nullptr;
}

void FreeState() {
  delete t_state;
  t_state = nullptr;
}

// Finishes the placement of the window that defers, whichever it is.
void FinishHeldPlacement() {
  if (t_state == nullptr) return;
  LockedInstance instance(t_state->window);
  if (instance && StateHeld(instance.get()) != nullptr) {
    FinishPendingPlacement(instance.get());
  } else {
    FreeState();
  }
}

LineEntry& At(CTextBlock* block, int32_t line) { return block->Line(static_cast<uint32_t>(line)); }
const LineEntry& At(const CTextBlock* block, int32_t line) { return block->Line(static_cast<uint32_t>(line)); }

bool Precedes(const CTextBlock* block, const CTextBlock* later) {
  int steps = 0;
  for (const CTextBlock* at = block; at != nullptr && steps < kPrecedesSearch; at = at->next, ++steps) {
    if (at == later) return at != block;
  }
  return false;
}

// A character typed on the road: text, Backspace, Tab, line feed and Enter; other control
// codes are commands.
bool IsTypedCode(WPARAM code) { return code >= 0x20 || code == 8 || code == 9 || code == 10 || code == 13; }

// A line after a block's first that lies inside the block's one section entry and follows no
// page or column break character: it may stay on the page of the line before.
bool StartsInsideSectionWithoutBreak(const CTextBlock* block, const LineEntry& line, const SectionEntry& section) {
  const uint32_t position = static_cast<uint32_t>(line.first_char) + 1;
  if (line.first_char == 0 || line.first_char > block->length || position <= section.start ||
      position > EndPosition(section.end)) {
    return false;
  }
  const WCHAR before = block->chars()[line.first_char - 1];
  return before != kPageBreakChar && before != kColumnBreakChar;
}

bool BlockIsPlain(const CTextBlock* block, BlockSummary* summary) {
  const int32_t n = block->line_count;
  summary->lines = block->lines.data();
  summary->line_count = n;
  summary->length = block->length;
  summary->plain = false;
  summary->paged = false;
  summary->pending = false;
  summary->bottoms.clear();
  summary->left.clear();
  if (n < 2 || block->sections.items == nullptr || block->sections.count != 1 || block->cell_count() != 0 ||
      block->anchor_count() != 0) {
    return false;
  }
  const SectionEntry section = block->sections[0];
  summary->column = At(block, 1).column;
  bool paged = summary->column == 1;
  summary->bottoms.resize(static_cast<size_t>(n) + 1);
  summary->bottoms[0] = 0;
  int64_t sum = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const LineEntry& line = At(block, i);
    if (line.height < 0 || (line.flags & kLineKeepWithNext) != 0) return false;
    sum += line.height;
    if (sum > INT32_MAX / 2) return false;
    summary->bottoms[static_cast<size_t>(i)] = static_cast<int32_t>(sum);
    if (i == 1) continue;
    // What lets a line stay on the page of the line before (see layout/page_run.cpp), apart
    // from its bottom.
    if ((line.flags & kNeedsFullPlacement) != 0 || (line.cell_flags & (kCellLine | kCellPendingSpacing)) != 0 ||
        line.row_reference != kRowReferencePrevious || line.column != summary->column) {
      return false;
    }
    if (!StartsInsideSectionWithoutBreak(block, line, section)) return false;
    if ((line.flags & kBreakRuleFlags) != 0) paged = false;
  }
  summary->plain = true;
  summary->paged = paged;
  return true;
}

bool SummaryHolds(const CTextBlock* block, const BlockSummary& summary) {
  return summary.lines == block->lines.data() && summary.line_count == block->line_count &&
         summary.length == block->length;
}

// The block's summary, read now if it is not known; null when the block is not plain.
BlockSummary* SummaryOf(DeferredPlacement* state, const CTextBlock* block) {
  auto found = state->blocks.find(block);
  if (found != state->blocks.end() && SummaryHolds(block, found->second)) {
#ifndef NDEBUG
    BlockSummary fresh;
    const bool plain = BlockIsPlain(block, &fresh);
    assert(plain == found->second.plain && (!plain || fresh.bottoms == found->second.bottoms));
    assert(fresh.paged == found->second.paged);
#endif
    return found->second.plain ? &found->second : nullptr;
  }
  BlockSummary& summary = state->blocks[block];
  assert(!summary.pending);
  (void)BlockIsPlain(block, &summary);
  return summary.plain ? &summary : nullptr;
}

DeferredPlacement* StateOf(CEditorInstance* instance, HWND window) {
  DeferredPlacement* held = StateHeld(instance);
  if (held != nullptr) return held;
  FinishHeldPlacement();
  t_state = new (std::nothrow) DeferredPlacement();
  if (t_state == nullptr) return nullptr;
  t_state->window = window;
  t_state->first_block = instance->first_block;
  return t_state;
}

void NotePending(DeferredPlacement* state, CTextBlock* block) {
  if (state->first_pending == nullptr || !state->ripple_met_first) {
    state->first_pending = block;
    state->ripple_met_first = true;
  }
}

// Writes a line that stays on the page of the line `before` as the walk would: its top
// `top` (from the block's top), that line's page, no header or footer, no page start.
void WriteRunLine(CTextBlock* block, int32_t index, const LineEntry& before, int32_t top) {
  LineEntry& line = At(block, index);
  line.top = top;
  line.page = before.page;
  line.page_in_section = before.page_in_section;
  line.header_extent = 0;
  line.footer_extent = 0;
  line.flags &= ~kPlacementFlags;
}

#ifndef NDEBUG
// Lines left for later hold values no reader may take for placed ones.
void PoisonRunLine(CTextBlock* block, int32_t index) {
  LineEntry& line = At(block, index);
  line.top = INT32_MIN / 4 + 7;
  line.page = 0xFFFD;
}
#endif

// KeepLinesOnPageInWalk over a plain block's summary: the same conditions, the count of
// lines that stay found by a binary search over the summed bottoms. Only the last line of
// the run is written; *skipped tells whether lines before it were left.
int32_t KeepLinesBySummary(CEditorInstance* instance, CTextBlock* block, int32_t first_line, PageWalk* walk,
                           const BlockSummary& summary, bool* skipped) {
  const int32_t n = block->line_count;
  if (first_line > n) return 0;
  const LineEntry& first = At(block, first_line);
  const uint16_t k = FindSectionAtPos(block->sections.items, first.first_char, block->sections.count);
  const SectionEntry section = block->sections[static_cast<uint16_t>(k - 1)];
  const LineEntry& before = At(block, first_line - 1);
  if (static_cast<uint32_t>(before.first_char) + 1 < section.start) return 0;
  PageFrame frame{};
  SectionFacts facts{};
  if (GetPageFrameInWalk(instance, block, first_line - 1, walk, &frame) != kOk ||
      GetSectionFactsInWalk(instance, block, first.first_char, first_line - 1, walk, &facts) != kOk ||
      facts.section_start != 0 || walk->page_block == nullptr) {
    return 0;
  }
  if (before.column != summary.column) return 0;
  const int64_t bottom = int64_t{before.top} + before.height;
  const int64_t limit = static_cast<int64_t>(frame.text_bottom) - BlockTop(instance, block);
  const int64_t base = summary.bottoms[static_cast<size_t>(first_line - 1)];
  // A top of 0 sends the line to the full placement; from a positive bottom no top is 0.
  int32_t last = first_line - 1;
  if (bottom > 0) {
    const auto begin = summary.bottoms.begin() + first_line;
    const auto end = summary.bottoms.begin() + n + 1;
    const int64_t room = limit - bottom + base;  // line j stays while bottoms[j] <= room
    const auto past = std::upper_bound(begin, end, room, [](int64_t value, int32_t b) { return value < b; });
    last = first_line - 1 + static_cast<int32_t>(past - begin);
  } else {
    for (int32_t j = first_line; j <= n; ++j) {
      const int64_t top = bottom + summary.bottoms[static_cast<size_t>(j - 1)] - base;
      if (top == 0 || top + At(block, j).height > limit) break;
      last = j;
    }
  }
  const int32_t kept = last - first_line + 1;
  if (kept <= 0) return 0;
  const LineEntry held = before;
  const int64_t last_top = bottom + summary.bottoms[static_cast<size_t>(last - 1)] - base;
  WriteRunLine(block, last, held, static_cast<int32_t>(last_top));
#ifndef NDEBUG
  for (int32_t j = first_line; j < last; ++j) PoisonRunLine(block, j);
#endif
  if (kept > 1) *skipped = true;
  return kept;
}

// Writes the lines of [from, to) that the walk left, as it would have written them.
void WriteLeftLines(CTextBlock* block, BlockSummary* summary, int32_t from, int32_t to) {
  for (auto& [first, end] : summary->left) {
    const int32_t a = std::max(first, from);
    const int32_t b = std::min(end, to);
    if (a >= b) continue;
    const LineEntry anchor = At(block, first - 1);
    const int64_t bottom = int64_t{anchor.top} + anchor.height;
    const int64_t base = summary->bottoms[static_cast<size_t>(first - 1)];
    for (int32_t j = a; j < b; ++j) {
      WriteRunLine(block, j, anchor,
                   static_cast<int32_t>(bottom + summary->bottoms[static_cast<size_t>(j - 1)] - base));
    }
  }
}

// Lines from..line_count of a block were placed again in full: none of them is left.
void ForgetLeftFrom(BlockSummary* summary, int32_t from) {
  auto& left = summary->left;
  for (auto& run : left) run.second = std::min(run.second, from);
  left.erase(std::remove_if(left.begin(), left.end(), [](const auto& run) { return run.first >= run.second; }),
             left.end());
}

BlockSummary* LeftOf(DeferredPlacement* state, const CTextBlock* block) {
  auto found = state->blocks.find(block);
  return found != state->blocks.end() && !found->second.left.empty() ? &found->second : nullptr;
}

// Writes every line left that a walk back from the line to the line beginning its page
// reads (it may cross into earlier blocks): a left line lies on the page of the written line
// before its run and begins none.
void WriteBackToPageStart(DeferredPlacement* state, CTextBlock* block, int32_t line) {
  CTextBlock* at = block;
  int32_t i = line;
  while (at != nullptr) {
    BlockSummary* summary = LeftOf(state, at);
    while (i >= 1) {
      bool jumped = false;
      if (summary != nullptr) {
        for (const auto& [first, end] : summary->left) {
          if (i < first || i >= end) continue;
          WriteLeftLines(at, summary, first, i + 1);
          i = first - 1;
          jumped = true;
          break;
        }
      }
      if (jumped) continue;
      if ((At(at, i).flags & kLineBeginsPage) != 0) return;
      --i;
    }
    at = at->prev;
    i = at != nullptr ? at->line_count : 0;
  }
}

// Before the full placement of a line whose paragraph has a break rule: the rule reads the
// paragraph's lines, so those left are written; when the rule moves the break back, the
// placement of the moved lines walks back from the line before them over its page, so every
// line left there is written too.
void PrepareBreakRule(DeferredPlacement* state, CTextBlock* block, int32_t line, BlockSummary* summary) {
  if ((At(block, line).flags & kBreakRuleFlags) == 0) return;
  const uint16_t paragraph = At(block, line).paragraph;
  int32_t from = line;
  while (from > 1 && At(block, from - 1).paragraph == paragraph) --from;
  if (!summary->left.empty()) WriteLeftLines(block, summary, from, line);
  const int32_t chosen = ApplyParagraphBreakRules(block, line);
  if (chosen < 1 || chosen >= line) return;
  if (chosen > 1) {
    WriteBackToPageStart(state, block, chosen - 1);
  } else if (block->prev != nullptr) {
    WriteBackToPageStart(state, block->prev, block->prev->line_count);
  }
}

// The lines of a block from `from` on, placed as the eager walk places them (the line before
// `from` placed and observed, and not the end of a run).
void PlaceLinesFrom(CEditorInstance* instance, CTextBlock* block, int32_t from, PageWalk* walk) {
  bool stopped_run = false;
  for (int32_t line = from; line <= block->line_count; ++line) {
    if (line >= 2 && !stopped_run) {
      const int32_t kept = KeepLinesOnPageInWalk(instance, block, line, walk);
      if (kept > 0) {
        line += kept - 1;
        stopped_run = true;
        continue;
      }
    }
    stopped_run = false;
    int32_t placed = line;
    (void)AssignLinePageInWalk(instance, block, &placed, walk);
  }
}

// The header and footer extents of a page the walk opens (as TakeTextArea in the page flow
// gives them), kept for the ripple by section format, header and footer links and kinds.
void TextAreaOf(DeferredPlacement* state, CEditorInstance* instance, const CTextBlock* block, int line_start,
                int page_in_section, int page, int16_t* header, int16_t* footer) {
  const SectionEntry entry = block->sections[0];
  const int header_kind = SelectHeaderKind(entry, page_in_section, page);
  const int footer_kind = SelectFooterKind(entry, page_in_section, page);
  for (const DeferredPlacement::TextArea& area : state->text_areas) {
    if (area.header_kind == header_kind && area.footer_kind == footer_kind && area.format_id == entry.format_id &&
        std::memcmp(area.links, entry.links, sizeof area.links) == 0) {
      *header = area.header;
      *footer = area.footer;
      return;
    }
  }
  int32_t h = 0;
  int32_t f = 0;
  int32_t text_height = 0;
  if (CalcSectionTextArea(instance, block, line_start, page_in_section, page, &h, &f, &text_height) != kOk) {
    h = f = 0;
  }
  *header = static_cast<int16_t>(std::clamp<int32_t>(h, -32768, 32767));
  *footer = static_cast<int16_t>(std::clamp<int32_t>(f, -32768, 32767));
  DeferredPlacement::TextArea area{};
  area.format_id = entry.format_id;
  std::memcpy(area.links, entry.links, sizeof area.links);
  area.header_kind = header_kind;
  area.footer_kind = footer_kind;
  area.header = *header;
  area.footer = *footer;
  state->text_areas.push_back(area);
}

// The frame of the page a line begins (as the section geometry fills it from the page's
// first line).
PageFrame FrameOfPageStart(const CEditorInstance* instance, const CTextBlock* block, const LineEntry& start,
                           const SectionFormat& f) {
  PageFrame frame{};
  frame.page_number = start.page;
  frame.page_in_section = start.page_in_section;
  frame.column = start.column;
  frame.text_top = BlockTop(instance, block) + start.top;
  const int32_t page_top = frame.text_top - std::max<int32_t>(start.header_extent, f.margins[kMarginTop]);
  frame.page_bottom = page_top + PageHeight(f);
  frame.next_page_top = frame.page_bottom + kPageGap;
  frame.text_bottom = frame.page_bottom - std::max<int32_t>(start.footer_extent, f.margins[kMarginBottom]);
  return frame;
}

// Line 1 of a paged block, as the full placement places it when it stays on the page: it
// begins where the last line of the block before begins (that line continues in it). False,
// with nothing written, when it does not fit there or the blocks or the walk do not allow it
// (a page break, objects, a table, a section change, columns).
bool PlaceFirstLineByArithmetic(CEditorInstance* instance, CTextBlock* block, PageWalk* walk) {
  const CTextBlock* prev = block->prev;
  if (prev == nullptr || walk->page_block == nullptr || prev->line_count < 2 || prev->sections.items == nullptr ||
      prev->sections.count == 0 || block->length == 0 || block->sections[0].start > 1) {
    return false;
  }
  const LineEntry& line = At(block, 1);
  if ((line.flags & kNeedsFullPlacement) != 0 || (line.cell_flags & (kCellLine | kCellPendingSpacing)) != 0 ||
      line.column != 1) {
    return false;
  }
  const int32_t n = prev->line_count;
  const LineEntry& end = At(prev, n);
  const SectionEntry& last = prev->sections[static_cast<uint16_t>(prev->sections.count - 1)];
  const int16_t format_id = block->sections[0].format_id;
  if (end.row_reference != kRowReferencePrevious || last.start == last.end || last.format_id != format_id) {
    return false;
  }
  PageFrame frame{};
  if (GetPageFrameInWalk(instance, prev, n, walk, &frame) != kOk || walk->page_block == nullptr ||
      !walk->format_known || walk->format_id != format_id || walk->format.columns != 1 || frame.column != 1) {
    return false;
  }
  const int32_t block_top = BlockTop(instance, block);
  LineEntry placed = line;
  placed.top = static_cast<int32_t>(std::clamp<int64_t>(int64_t{BlockTop(instance, prev)} + end.top - block_top,
                                                        INT32_MIN, INT32_MAX));
  placed.header_extent = 0;
  placed.footer_extent = 0;
  placed.flags &= ~kPlacementFlags;
  // The line that continues the one before nearly always fits where that one did; one that
  // does not is left to the full placement.
  const int32_t top = block_top + placed.top;
  if (int64_t{top} + placed.height > frame.text_bottom) return false;
  placed.page = static_cast<uint16_t>(frame.page_number);
  placed.page_in_section = static_cast<int16_t>(frame.page_in_section);
  placed.column = 1;
#ifndef NDEBUG
  const CTextBlock* hint_block = walk->page_block;
  const int32_t hint_line = walk->page_line;
  int32_t index = 1;
  (void)AssignLinePageInWalk(instance, block, &index, walk);
  assert(index == 1 && std::memcmp(&placed, &At(block, 1), sizeof placed) == 0);
  assert(walk->page_block == hint_block && walk->page_line == hint_line);
#endif
  At(block, 1) = placed;
  return true;
}

// Lines 2 on of a paged block, line 1 placed and the walk's hint on its page: the lines
// that stay on a page follow from the summed bottoms, and the line that does not fit opens
// the next page as the full placement opens it (a single column, no section start, no
// break rule, no footnotes: the frame of the page before, its number and its section page
// number plus one, the new page's header and footer extents, its top below the header).
// False, with nothing written, when the block or the walk does not allow it.
bool PlaceByPageArithmetic(DeferredPlacement* state, CEditorInstance* instance, CTextBlock* block, PageWalk* walk,
                           BlockSummary* summary) {
  const int32_t n = block->line_count;
  if (!summary->paged || n < 2 || walk->page_block == nullptr || block->sections[0].start > 1) return false;
  const LineEntry& first = At(block, 1);
  if (int64_t{first.top} + first.height <= 0) return false;
  PageFrame frame{};
  if (GetPageFrameInWalk(instance, block, 1, walk, &frame) != kOk || walk->page_block == nullptr ||
      !walk->format_known || walk->format_id != block->sections[0].format_id || walk->format.columns != 1) {
    return false;
  }
  const int64_t block_top = BlockTop(instance, block);
  summary->left.clear();
  int32_t line = 2;
  while (line <= n) {
    const LineEntry& before = At(block, line - 1);
    const int64_t bottom = int64_t{before.top} + before.height;
    const int64_t base = summary->bottoms[static_cast<size_t>(line - 1)];
    // Line j stays on the page while bottoms[j] <= room (see KeepLinesBySummary).
    const int64_t room = int64_t{frame.text_bottom} - block_top - bottom + base;
    const auto begin = summary->bottoms.begin() + line;
    const auto end = summary->bottoms.begin() + n + 1;
    const auto past = std::upper_bound(begin, end, room, [](int64_t value, int32_t b) { return value < b; });
    const int32_t last = line - 1 + static_cast<int32_t>(past - begin);
    if (last >= line) {
      const int64_t last_top = bottom + summary->bottoms[static_cast<size_t>(last - 1)] - base;
      WriteRunLine(block, last, before, static_cast<int32_t>(last_top));
#ifndef NDEBUG
      for (int32_t j = line; j < last; ++j) PoisonRunLine(block, j);
#endif
      if (last > line) summary->left.emplace_back(line, last);
      line = last + 1;
      if (line > n) break;
    }
    // The line does not fit: it opens the next page.
    LineEntry placed = At(block, line);
    const int page = frame.page_number + 1;
    const int page_in_section = frame.page_in_section + 1;
    TextAreaOf(state, instance, block, placed.first_char, page_in_section, page, &placed.header_extent,
               &placed.footer_extent);
    placed.top = static_cast<int32_t>(int64_t{frame.next_page_top} + placed.header_extent - block_top);
    placed.page = static_cast<uint16_t>(page);
    placed.page_in_section = static_cast<int16_t>(page_in_section);
    placed.column = 1;
    placed.flags = (placed.flags & ~kPlacementFlags) | kLineBeginsPage | kLineBeginsColumn;
#ifndef NDEBUG
    // The full placement must open the page the same way.
    int32_t index = line;
    (void)AssignLinePageInWalk(instance, block, &index, walk);
    assert(index == line && std::memcmp(&placed, &At(block, line), sizeof placed) == 0);
    assert(walk->page_block == block && walk->page_line == line);
#endif
    At(block, line) = placed;
    walk->page_block = block;
    walk->page_line = line;
    frame = FrameOfPageStart(instance, block, placed, walk->format);
#ifndef NDEBUG
    PageFrame read{};
    assert(GetPageFrameInWalk(instance, block, line, walk, &read) == kOk);
    assert(std::memcmp(&read, &frame, sizeof frame) == 0);
#endif
    ++line;
  }
  return true;
}

// Whether every line of the block has one height (returned) and would be placed as the next
// line of a page or as a page's first line, with nothing else to decide: one section entry
// from the block's start, no table, objects or anchors, column 1, no break rule, keep-with-next,
// section start, page or column break, and a closing entry on the last line.
bool BlockUniform(const CTextBlock* block, int16_t* height) {
  const int32_t n = block->line_count;
  if (n < 2 || block->length == 0 || block->sections.items == nullptr || block->sections.count != 1 ||
      block->cell_count() != 0 || block->anchor_count() != 0 || block->sections[0].start > 1) {
    return false;
  }
  constexpr uint32_t kDecides = kLineKeepWithNext | kBreakRuleFlags | kNeedsFullPlacement | kLineBeginsSection;
  const SectionEntry section = block->sections[0];
  const int16_t h = At(block, 1).height;
  if (h <= 0) return false;
  for (int32_t i = 1; i <= n; ++i) {
    const LineEntry& line = At(block, i);
    // Line 1 begins the block's section entry, which continues the section of the block before
    // (the same format and links, checked with it).
    const uint32_t decides = i == 1 ? kDecides & ~kLineBeginsSection : kDecides;
    if (line.height != h || (line.flags & decides) != 0 || (line.cell_flags & (kCellLine | kCellPendingSpacing)) != 0 ||
        line.row_reference != kRowReferencePrevious || line.column != 1) {
      return false;
    }
    if (i == 1) continue;
    if (!StartsInsideSectionWithoutBreak(block, line, section)) return false;
  }
  const LineEntry& closing = At(block, n + 1);
  if (closing.row_reference >= 1 && closing.row_reference < n + 1) return false;
  *height = h;
  return true;
}

// Whether `block` may join the run that `run` begins: uniform, of its line height, in a
// section entry of the same format and links.
bool JoinsRun(const CTextBlock* block, const CTextBlock* run, int16_t height) {
  int16_t h = 0;
  if (!BlockUniform(block, &h) || h != height) return false;
  const SectionEntry& a = block->sections[0];
  const SectionEntry& b = run->sections[0];
  return a.format_id == b.format_id && std::memcmp(a.links, b.links, sizeof a.links) == 0;
}

// A mark no block of the instance holds for a run now (0 is never one).
uint32_t NewRunMark(CEditorInstance* instance) {
  UniformTail& run = instance->uniform_tail;
  if (++run.last_mark == 0) ++run.last_mark;
  return run.last_mark;
}

// Counts of lines stay far from the 32-bit limit of a block's count.
constexpr int64_t kMostRunLines = INT32_MAX / 2;

// Whether the block lies in the remembered run: it holds the run's mark and stands at or
// after the run's first block (the counts grow along the run: every block has a line after
// its first).
bool InRun(const UniformTail& run, const CTextBlock* block) {
  return run.from != nullptr && block != nullptr && block->tail_mark == run.mark &&
         block->tail_lines_before >= run.from->tail_lines_before;
}

// The lines after each block's first from `block` (of the run) to the last block.
int64_t RunLinesFrom(const UniformTail& run, const CTextBlock* block) { return run.lines - block->tail_lines_before; }

// Finds the uniform blocks at the end, looking from `from` on, and remembers them marked.
// Walks back from the document's last block, so that a document whose end is not uniform
// costs one block, and stops at `from`.
void ScanUniformTail(CEditorInstance* instance, CTextBlock* from) {
  UniformTail& run = instance->uniform_tail;
  run.from = nullptr;
  run.lines = 0;  // counts run below 0 back from the end
  run.height = 0;
  run.mark = NewRunMark(instance);
  int64_t count = 0;
  for (CTextBlock* block = instance->last_block; block != nullptr; block = block->prev) {
    if (run.from == nullptr) {
      if (!BlockUniform(block, &run.height)) break;
    } else if (!JoinsRun(block, run.from, run.height)) {
      break;
    }
    if (count + block->line_count > kMostRunLines) break;
    count += block->line_count - 1;
    block->tail_mark = run.mark;
    block->tail_lines_before = static_cast<int32_t>(-count);
    run.from = block;
    if (block == from) break;
  }
}

#ifndef NDEBUG
// The remembered run answers as a fresh scan from its first block would: every block of it
// holds its mark and its count, and each is uniform with the last block's line height.
bool RunIsFresh(const CEditorInstance* instance) {
  const UniformTail& run = instance->uniform_tail;
  if (run.from == nullptr) return true;
  int64_t count = run.lines;
  int16_t height = 0;
  for (const CTextBlock* block = instance->last_block; block != nullptr; block = block->prev) {
    if (block->tail_mark != run.mark) return false;
    const bool uniform =
        block == instance->last_block ? BlockUniform(block, &height) : JoinsRun(block, instance->last_block, height);
    if (!uniform) return false;
    count -= block->line_count - 1;
    if (block->tail_lines_before != count) return false;
    if (block == run.from) return height == run.height;
  }
  return false;
}
#endif

// Whether the uniform blocks at the end begin at `block`. The run remembered on the instance
// answers where it can: `block` inside it; `block` before it, when every block up to it may
// join it. Otherwise a scan (once a ripple) finds it.
bool UniformFrom(DeferredPlacement* state, CEditorInstance* instance, CTextBlock* block) {
  UniformTail& run = instance->uniform_tail;
  assert(RunIsFresh(instance) && "the remembered run of one line height is stale");
  if (run.from != nullptr && block == run.from) return true;
  if (state->tail != nullptr) return false;
  if (InRun(run, block)) return true;
  if (run.from != nullptr) {
    // Every block from the run's first on lies in it: `block` stands before it.
    if (state->breaks_run != nullptr) {
      // A walk of this ripple met a block that breaks the run after this one.
      if (block == state->breaks_run) state->breaks_run = nullptr;
      return false;
    }
    int64_t lines = 0;
    const CTextBlock* at = block;
    for (; at != nullptr && at != run.from; at = at->next) {
      if (!JoinsRun(at, run.from, run.height) || lines + at->line_count > kMostRunLines) break;
      lines += at->line_count - 1;
    }
    if (at != run.from || int64_t{run.from->tail_lines_before} - lines < INT32_MIN / 2) {
      state->breaks_run = at;
      return false;
    }
    int64_t count = run.from->tail_lines_before - lines;
    for (CTextBlock* joined = block; joined != run.from; joined = joined->next) {
      joined->tail_mark = run.mark;
      joined->tail_lines_before = static_cast<int32_t>(count);
      count += joined->line_count - 1;
    }
    run.from = block;
    assert(RunIsFresh(instance));
    return true;
  }
  if (state->scanned_in_ripple) return false;
  state->scanned_in_ripple = true;
  ScanUniformTail(instance, block);
  return block == run.from;
}

// The page count and the last page's bottom when the uniform blocks from `block` on follow
// the line before them (the last line of the block before, placed): the lines on a page run
// from its text top one height apart while they fit; the line that does not opens the next
// page below its header, and pages alternate only between odd and even kinds (none of them a
// section's first page). False when the block before or the walk does not allow it.
bool EndByLineCount(DeferredPlacement* state, CEditorInstance* instance, CTextBlock* block, PageWalk* walk,
                    int32_t* pages, int32_t* bottom) {
  const CTextBlock* prev = block->prev;
  if (prev == nullptr || prev->line_count < 2 || prev->sections.items == nullptr || prev->sections.count == 0) {
    return false;
  }
  const int32_t n = prev->line_count;
  const LineEntry& end = At(prev, n);
  const SectionEntry& last = prev->sections[static_cast<uint16_t>(prev->sections.count - 1)];
  const SectionEntry& entry = block->sections[0];
  if (end.row_reference != kRowReferencePrevious || last.start == last.end || last.format_id != entry.format_id ||
      std::memcmp(last.links, entry.links, sizeof last.links) != 0) {
    return false;
  }
  const PageWalkLeavingLines leaving;
  PageFrame frame{};
  if (GetPageFrameInWalk(instance, prev, n, walk, &frame) != kOk || walk->page_block == nullptr ||
      !walk->format_known || walk->format_id != entry.format_id || walk->format.columns != 1 || frame.column != 1) {
    return false;
  }
  // The section page numbers the walk gives the next two pages (16-bit in the line table, so
  // past 32,767 pages they go on below zero); neither may be a section's first page.
  const int next_in_section = frame.page_in_section + 1;
  const int after_in_section = static_cast<int16_t>(next_in_section) + 1;
  if (next_in_section == 1 || after_in_section == 1) return false;
  const int64_t h = instance->uniform_tail.height;
  // The block's first line continues the one before, at its top.
  const int64_t shared_top = int64_t{BlockTop(instance, prev)} + end.top;
  if (shared_top + h > frame.text_bottom) return false;
  const int64_t room = (frame.text_bottom - shared_top - h) / h;  // lines after it on its page
  const int64_t lines = RunLinesFrom(instance->uniform_tail, block);
  int64_t count = frame.page_number;
  int64_t page_bottom = frame.page_bottom;
  if (lines > room) {
    // A page opened below `top` (the page before's next page top): its text top, its bottom,
    // the next page's top, and how many lines it holds (the first one always).
    struct Kind {
      int64_t capacity, bottom, pitch;
    };
    const SectionFormat& f = walk->format;
    const int32_t line_start = At(block, 2).first_char;
    auto kind_of = [&](int page, int page_in_section) {
      int16_t header = 0;
      int16_t footer = 0;
      TextAreaOf(state, instance, block, line_start, page_in_section, page, &header, &footer);
      const int64_t text_top = header;
      const int64_t page_end = text_top - std::max<int32_t>(header, f.margins[kMarginTop]) + PageHeight(f);
      const int64_t text_bottom = page_end - std::max<int32_t>(footer, f.margins[kMarginBottom]);
      return Kind{std::max<int64_t>(1, (text_bottom - text_top) / h), page_end, page_end + kPageGap};
    };
    const Kind next_page = kind_of(frame.page_number + 1, next_in_section);
    const Kind page_after = kind_of(frame.page_number + 2, after_in_section);
    const int64_t left = lines - room;
    const int64_t pair = next_page.capacity + page_after.capacity;
    const int64_t pairs = (left - 1) / pair;
    const int64_t opened = 2 * pairs + (left - pairs * pair <= next_page.capacity ? 1 : 2);
    const int64_t top =
        frame.next_page_top + pairs * (next_page.pitch + page_after.pitch) + (opened % 2 == 0 ? next_page.pitch : 0);
    count += opened;
    page_bottom = top + (opened % 2 == 1 ? next_page.bottom : page_after.bottom);
  }
  // Page numbers are 16-bit in the line table.
  if (count > 0xFFFF || page_bottom > INT32_MAX || page_bottom < INT32_MIN) return false;
  *pages = static_cast<int32_t>(count);
  *bottom = static_cast<int32_t>(page_bottom);
  return true;
}

}  // namespace

TypingRoadScope::TypingRoadScope(HWND window) : saved_(t_typing_window) { t_typing_window = window; }
TypingRoadScope::~TypingRoadScope() { t_typing_window = saved_; }

// A scroll that brings the caret into view, as a typing pass posts it, keeps the lines left
// for later when they begin far below the caret: the view it leads to ends well above them.
bool ScrollsToCaretFarAbove(HWND window, UINT message, WPARAM wparam) {
  if (message != QDM_VSCROLL && message != QDM_HSCROLL) return false;
  const int code = static_cast<int>(wparam & 0xFFFF);
  if (code != kScrollCaretFromBelow && code != kScrollCaretFromAbove) return false;
  if (t_state == nullptr || t_state->window != window || t_state->first_pending == nullptr) return false;
  LockedInstance instance(window);
  if (!instance || StateHeld(instance.get()) != t_state || instance->caret.y < 0) return false;
  // The caret's line, a client area of up to 40,000 twips and the paint's margin.
  return int64_t{instance->caret.y} + 40000 + kDeferBelowView / 2 < BlockTop(instance.get(), t_state->first_pending);
}

// The key-down and key-up around a typed character, as a host that translates keys sends
// them: a plain typing key only passes on (its key-down may hand on buffered characters, whose
// pass is not typing here and so finishes the placement first).
bool IsPlainTypingKeyMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  const auto key = static_cast<UINT>(wparam & 0xFFFF);
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      return IsPlainTypingKey(key, ReadModifiers());
    case QDM_HOSTKEYDOWN:
      return IsPlainTypingKey(key, static_cast<uint16_t>(lparam & 0xFFFF));
    default:
      return false;
  }
}

bool SettlePlacementForMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const bool typed = (message == WM_CHAR || message == QDM_HOSTCHAR) && IsTypedCode(wparam);
  // Paints of the client area and the frame, and the background erase (answered without
  // drawing), come between keystrokes.
  const bool road = typed || message == WM_PAINT || message == WM_NCPAINT || message == WM_ERASEBKGND ||
                    IsPlainTypingKeyMessage(message, wparam, lparam) || ScrollsToCaretFarAbove(window, message, wparam);
  if (t_state != nullptr && (!road || window != t_state->window)) FinishHeldPlacement();
  return typed;
}

void SettleTranslatedKey(UINT message) {
  // The buffer of typed characters may hand on several at once (wParam no longer one code).
  if (message == WM_CHAR) return;
  FinishHeldPlacement();
  t_typing_window = nullptr;
}

bool PlacementPending(const CEditorInstance* instance) {
  const DeferredPlacement* state = StateHeld(instance);
  return state != nullptr && state->first_pending != nullptr;
}

void FinishPendingPlacement(CEditorInstance* instance) { FinishPlacement(instance, true); }

namespace {

void FinishPlacement(CEditorInstance* instance, bool as_answered) {
  (void)as_answered;
  DeferredPlacement* state = StateHeld(instance);
  if (state == nullptr) return;
  size_t waiting = 0;
  for (const auto& entry : state->blocks) waiting += entry.second.pending ? 1 : 0;
  // Only the blocks that wait are placed again, each as its deferred walk placed it: the
  // others hold what their last walk or layout wrote, and the walk's page hint is sought
  // again after them. The blocks that waited whole are placed as the walk at once places
  // them, the first where it stands and each after it moved by what the one before moved,
  // until one ends where it ended.
  CTextBlock* tail = state->tail;
  state->tail = nullptr;
  bool tail_ahead = tail != nullptr;
  int64_t d = 0;
  PageWalk walk{};
  for (CTextBlock* block = state->first_pending; block != nullptr && (waiting > 0 || tail_ahead || d != 0);
       block = block->next) {
    auto found = state->blocks.find(block);
    const bool pending = found != state->blocks.end() && found->second.pending;
    if (pending) --waiting;
    if (block == tail) {
      tail_ahead = false;
      d = state->tail_owed + ReassignBlockPagesInWalk(instance, block, &walk);
      continue;
    }
    if (d != 0) {
      SetBlockTop(instance, block, SaturateToInt32(BlockTop(instance, block) + d));
      d += ReassignBlockPagesInWalk(instance, block, &walk);
      continue;
    }
    if (!pending) {
      walk = PageWalk{};
      continue;
    }
#ifndef NDEBUG
    const LineEntry trailing = At(block, block->line_count + 1);
    const LineEntry first = At(block, 1);
    const LineEntry last = At(block, block->line_count);
#endif
    const int32_t moved = ReassignBlockPagesInWalk(instance, block, &walk);
    (void)moved;
    // The deferred walk wrote the block's end, first and last lines as this walk does (unless
    // an edit changed the block since).
    assert(!as_answered || moved == 0);
    assert(!as_answered || std::memcmp(&trailing, &At(block, block->line_count + 1), sizeof trailing) == 0);
    assert(!as_answered || std::memcmp(&first, &At(block, 1), sizeof first) == 0);
    assert(!as_answered || std::memcmp(&last, &At(block, block->line_count), sizeof last) == 0);
  }
  assert(waiting == 0);
#ifndef NDEBUG
  if (tail != nullptr && as_answered) {
    // What the blocks that waited whole answered is what they hold now.
    const CTextBlock* last = instance->last_block;
    SectionGeometry geometry{};
    assert(At(last, last->line_count).page == state->tail_pages);
    assert(GetSectionGeometry(instance, last, last->length, 0, kGeometryVertical, last->line_count, 0, &geometry) ==
               kOk &&
           geometry.page_bottom == state->tail_bottom);
  }
#endif
  FreeState();
}

}  // namespace

bool PendingDocumentEnd(const CEditorInstance* instance, int32_t* pages, int32_t* last_page_bottom) {
  const DeferredPlacement* state = StateHeld(instance);
  if (state == nullptr || state->tail == nullptr) return false;
  *pages = state->tail_pages;
  *last_page_bottom = state->tail_bottom;
  return true;
}

const CTextBlock* FirstBlockWaitingWhole(const CEditorInstance* instance) {
  const DeferredPlacement* state = StateHeld(instance);
  return state != nullptr ? state->tail : nullptr;
}

bool DeferBlocksFrom(HWND window, CEditorInstance* instance, CTextBlock* block, int64_t* d, int64_t far_below,
                     bool may_defer, PageWalk* walk) {
  DeferredPlacement* state = StateHeld(instance);
  const bool waits = state != nullptr && state->tail == block;
  if (!waits && (!may_defer || int64_t{BlockTop(instance, block)} + *d <= far_below)) return false;
  if (state == nullptr) state = StateOf(instance, window);
  if (state == nullptr || (!waits && !UniformFrom(state, instance, block))) return false;
  const int64_t owed = (waits ? state->tail_owed : 0) + *d;
  int32_t pages = 0;
  int32_t bottom = 0;
  if (may_defer && EndByLineCount(state, instance, block, walk, &pages, &bottom)) {
    SetBlockTop(instance, block, SaturateToInt32(BlockTop(instance, block) + *d));
    state->tail = block;
    state->tail_owed = owed;
    state->tail_pages = pages;
    state->tail_bottom = bottom;
    NotePending(state, block);
    return true;
  }
  if (waits) {
    // The ripple places the block after all: back where its lines were placed, to move by
    // what it owed before and by this ripple's move.
    state->tail = nullptr;
    SetBlockTop(instance, block, SaturateToInt32(BlockTop(instance, block) - state->tail_owed));
    *d = owed;
  }
  return false;
}

void SettlePlacementForPaint(CEditorInstance* instance, HDC dc, const RECT& paint) {
  if (!PlacementPending(instance)) return;
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  const int64_t bottom = int64_t{PixelsToTwips(paint.bottom, dpi, zoom)} + instance->scroll_y;
  if (bottom + kDeferBelowView / 2 >= BlockTop(instance, StateHeld(instance)->first_pending)) {
    FinishPendingPlacement(instance);
  }
}

void SettlePlacementForPass(HWND window, CEditorInstance* instance, int32_t reason, const CTextBlock* first_block,
                            int32_t paint_bottom) {
  if (!PlacementPending(instance)) return;
  const CTextBlock* first_pending = StateHeld(instance)->first_pending;
  bool keeps = false;
  if (reason == kReformatPaint) {
    keeps = int64_t{paint_bottom} + kDeferBelowView / 2 < BlockTop(instance, first_pending);
  } else if (t_typing_window == window &&
             (reason == kReformatChanged || reason == kReformatFormatChanged || reason == kReformatLocateCaret)) {
    keeps = first_block != nullptr && Precedes(first_block, first_pending);
  }
  // The text of a pass that edits has changed before it: the lines it finishes may differ
  // from those the answers were given for.
  if (!keeps) FinishPlacement(instance, reason == kReformatPaint);
}

void ForgetBlockSummary(CEditorInstance* instance, const CTextBlock* block) {
  BlockChangedForTail(instance, block);
  DeferredPlacement* state = StateHeld(instance);
  if (state == nullptr) return;
  // A pass never lays out a block that waits whole (it finishes first).
  assert(block != state->tail);
  auto found = state->blocks.find(block);
  if (found == state->blocks.end()) return;
  // A pass never lays out a block whose lines wait (it finishes them first).
  assert(!found->second.pending);
  state->blocks.erase(found);
}

void BlockChangedForTail(CEditorInstance* instance, const CTextBlock* block) {
  UniformTail& run = instance->uniform_tail;
  // The blocks behind it keep their counts: the run goes on from the next one.
  if (InRun(run, block)) run.from = block->next;
}

void BlockLinkedForTail(CEditorInstance* instance, const CTextBlock* block) {
  // Linked after a block of the run (or split from it): the run goes on after it.
  UniformTail& run = instance->uniform_tail;
  if (InRun(run, block->prev)) run.from = block->next;
}

void BlockUnlinkedForTail(CEditorInstance* instance, const CTextBlock* block) { BlockChangedForTail(instance, block); }

void FollowUniformRun(CEditorInstance* instance, CTextBlock* block, UniformRunAhead* ahead) {
  if (ahead->from == nullptr || block->prev != ahead->last || !JoinsRun(block, ahead->from, ahead->height) ||
      ahead->lines + block->line_count > kMostRunLines) {
    ahead->from = nullptr;
    int16_t height = 0;
    if (!BlockUniform(block, &height)) return;
    *ahead = UniformRunAhead{block, nullptr, 0, NewRunMark(instance), height};
  }
  block->tail_mark = ahead->mark;
  block->tail_lines_before = static_cast<int32_t>(ahead->lines);
  ahead->lines += block->line_count - 1;
  ahead->last = block;
  if (block != instance->last_block) return;
  UniformTail& run = instance->uniform_tail;
  run.from = ahead->from;
  run.lines = ahead->lines;
  run.height = ahead->height;
  run.mark = ahead->mark;
  assert(RunIsFresh(instance));
}

void DropDeferredPlacement(CEditorInstance* instance) {
  if (StateHeld(instance) != nullptr) FreeState();
}

bool MayDeferPlacement(HWND window, const CEditorInstance* instance) {
  return window != nullptr && t_typing_window == window &&
         (instance->view_mode & kPageViewScrolling) == kPageViewScrolling && !FootnoteListHasEntries(instance);
}

int32_t DeferBelowViewMargin() { return kDeferBelowView; }

void BeginDeferredRipple(CEditorInstance* instance) {
  if (DeferredPlacement* state = StateHeld(instance)) {
    state->ripple_met_first = false;
    state->scanned_in_ripple = false;
    state->breaks_run = nullptr;
    state->text_areas.clear();
  }
}

void NoteBlockPlaced(CEditorInstance* instance, const CTextBlock* block) {
  DeferredPlacement* state = StateHeld(instance);
  if (state == nullptr) return;
  if (block == state->first_pending) state->ripple_met_first = true;
  auto found = state->blocks.find(block);
  if (found != state->blocks.end()) found->second.pending = false;
}

int32_t ReassignBlockPagesDeferred(HWND window, CEditorInstance* instance, CTextBlock* block, PageWalk* walk) {
  DeferredPlacement* state = StateOf(instance, window);
  if (state == nullptr) return ReassignBlockPagesInWalk(instance, block, walk);
  if (block == state->first_pending) state->ripple_met_first = true;
  const PageWalkLeavingLines leaving;
  BlockSummary* summary = SummaryOf(state, block);
  if (summary == nullptr) {
    // A block placed in full may lose the walk's page hint (a table row) and seek its page's
    // first line back over the lines of the blocks before: those left on its page are
    // written first.
    if (block->prev != nullptr) WriteBackToPageStart(state, block->prev, block->prev->line_count);
    auto found = state->blocks.find(block);
    if (found != state->blocks.end()) found->second.pending = false;
    return ReassignBlockPagesInWalk(instance, block, walk);
  }
  const int32_t old_end = At(block, block->line_count + 1).top;
  bool stopped_run = false;
  summary->left.clear();
  for (int32_t line = 1; line <= block->line_count; ++line) {
    if (line == 1 && summary->paged && PlaceFirstLineByArithmetic(instance, block, walk)) continue;
    if (line == 2 && PlaceByPageArithmetic(state, instance, block, walk, summary)) break;
    if (line >= 2 && !stopped_run) {
      bool left = false;
      const int32_t kept = KeepLinesBySummary(instance, block, line, walk, *summary, &left);
      if (kept > 0) {
        if (left) summary->left.emplace_back(line, line + kept - 1);
        line += kept - 1;
        stopped_run = true;
        continue;
      }
    }
    if (line >= 2) PrepareBreakRule(state, block, line, summary);
    stopped_run = false;
    int32_t placed = line;
    (void)AssignLinePageInWalk(instance, block, &placed, walk);
    if (placed < line) ForgetLeftFrom(summary, placed);
  }
  summary->pending = !summary->left.empty();
  if (summary->pending) NotePending(state, block);
  return CloseBlockInWalk(block, old_end);
}

void WriteLastPage(CEditorInstance* instance, const PageWalk& walk) {
  if (!PlacementPending(instance)) return;
  if (walk.page_block == nullptr) {
    FinishPendingPlacement(instance);
    return;
  }
  DeferredPlacement* state = StateHeld(instance);
  const PageWalkLeavingLines leaving;
  PageWalk last_page = walk;
  auto* block = const_cast<CTextBlock*>(walk.page_block);
  int32_t from = walk.page_line + 1;
  for (; block != nullptr; block = block->next, from = 1) {
    auto found = state->blocks.find(block);
    if (found == state->blocks.end() || !found->second.pending) continue;
    PlaceLinesFrom(instance, block, from, &last_page);
  }
}

}  // namespace qd
