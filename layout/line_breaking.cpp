// Line breaking: the box, the word loop, the overlong-word rule, alignment, height and flags.
//
// A LineBreaker holds the state of one try at a line: where the next word starts (pos), the
// x after the words taken (x), the line's end so far (line_end) and the metrics of the taken
// words. A word is measured from the end of the previous one, its blank included, so each
// try measures every character once; widths of whole words come from the word width cache.
#include "layout/line_breaking.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/editor_instance.h"
#include "format/list_labels.h"
#include "format/paragraph_format.h"
#include "format/section_geometry.h"
#include "layout/east_asian_breaks.h"
#include "layout/hyphenation.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_height.h"
#include "layout/line_layout_scope.h"
#include "layout/lines_ahead.h"
#include "layout/page_placement.h"
#include "layout/tab_alignment.h"
#include "layout/text_flow.h"
#include "layout/text_measuring.h"
#include "layout/word_width_cache.h"
#include "objects/paragraph_objects.h"
#include "qdwin/gdi.h"
#include "store/font_table.h"
#include "store/paragraph_format_pool.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/cell_layout.h"

namespace qd {

namespace {

constexpr int kWordPiece = 200;
constexpr int kMaxClippedWord = 4095;
constexpr uint16_t kParagraphKeepTogether = 0x1;
constexpr uint16_t kParagraphKeepWithNext = 0x8;
constexpr uint16_t kParagraphPageBreakBefore = 0x10;
constexpr uint16_t kParagraphWidowMask = 0xE0;
constexpr uint16_t kListTypeNone = 1;

// The characters 0, 9-12, 14, 31 and 32 end a word.
constexpr uint64_t kWordEndMask = (1ull << 0) | (1ull << 9) | (1ull << 10) | (1ull << 11) | (1ull << 12) |
                                  (1ull << 14) | (1ull << 31) | (1ull << 32);
bool IsWordEnd(WCHAR c) { return c <= 32 && ((kWordEndMask >> c) & 1) != 0; }
bool EndsLine(WCHAR c) { return c == 0 || c == 10 || c == 11 || c == 12 || c == 14; }
bool EndsOutsideWord(WCHAR c) { return IsWordEnd(c); }

struct LineBreaker {
  HDC ic;
  LineFormatRecord* record;
  CEditorInstance* instance;
  CTextBlock* block;
  TextBlockAccess* access;
  const WCHAR* text;
  int length;
  MeasureContext mc;
  ParagraphFormat format;
  bool first_of_paragraph;
  bool east_asian;  // breaks after East Asian break characters
  bool right_to_left;
  bool in_cell;
  int32_t area_left, area_right;
  int32_t start_x, right_limit;
  int32_t line_start_x;  // where the line's text begins; a first word moved past exclusions moves it
  const RECT* rects;
  int rect_count;
  uint32_t word_break_length;
  // The running state of the word loop.
  LineMetrics metrics;
  TabState tabs;
  int last_tab_stop;  // the stop the last tab took
  int32_t x;
  int32_t measured;
  int32_t prev_overhang;
  int pos;
  int line_end;
  int words;
  bool holds_object;
  bool hyphenated;
  bool clipped;
  int32_t overflow;
  uint16_t hidden;
  // Broken ahead (see BreakLineAhead): the line before's keep-with-next as the caller knows it.
  bool previous_keeps_with_next;
  AheadFormatMemo* ahead_formats;
};

const RECT* LockedRects(const TextBlockAccess* access) {
  return access->flow_rects && access->flow_rect_count ? static_cast<const RECT*>(access->flow_rects) : nullptr;
}

// `ahead` (may be null): on a worker thread, through the worker's own memo (the shared one
// belongs to the pass's thread).
void ReadParagraphFormat(const CTextBlock* block, uint16_t paragraph, ParagraphFormat* format,
                         AheadFormatMemo* ahead) {
  if (paragraph == 0 || paragraph > block->paragraph_count()) {
    InitDefaultParagraphFormat(format, false);
    return;
  }
  const auto id = static_cast<uint16_t>(block->Paragraph(paragraph).format_id);
  if (ahead == nullptr) {
    ReadParagraphFormatOfId(id, format);
    return;
  }
  if (!ahead->held || ahead->id != id) {
    InitDefaultParagraphFormat(&ahead->format, false);
    (void)GetParagraphFormat(id, &ahead->format);
    ahead->held = true;
    ahead->id = id;
  }
  *format = ahead->format;
}

// The neighbouring paragraph's format across block boundaries; false when there is none.
bool NeighbourFormat(const CTextBlock* block, uint16_t paragraph, int step, ParagraphFormat* format,
                     AheadFormatMemo* ahead) {
  int index = paragraph + step;
  const CTextBlock* b = block;
  if (index < 1) {
    b = block->prev;
    if (!b) return false;
    index = b->paragraph_count();
    // A paragraph split by the block boundary: its first part is the same paragraph.
    if (index >= 1 && b->Paragraph(index).end == b->length + 1) --index;
  } else if (index > block->paragraph_count()) {
    b = block->next;
    if (!b) return false;
    index = b->paragraph_count() >= 2 && block->Paragraph(paragraph).end == block->length + 1 ? 2 : 1;
  }
  if (index < 1 || index > b->paragraph_count()) return false;
  ReadParagraphFormat(b, static_cast<uint16_t>(index), format, ahead);
  return true;
}

void ComputeBox(LineBreaker& b, const SectionGeometry* geometry, const CellLayoutInfo* cell) {
  LineFormatRecord& r = *b.record;
  r.box_left = geometry->band_left;
  r.box_right = geometry->band_right;
  b.area_left = geometry->column_left;
  b.area_right = geometry->column_right;
  r.cell_text_left = r.cell_text_right = 0;
  if (cell) {
    const int32_t origin = geometry->column_left;
    if (!(cell->edge_flags & kCellKeepColumnLeft)) r.box_left = origin + cell->x;
    if (!(cell->edge_flags & kCellKeepColumnRight)) r.box_right = origin + cell->x + cell->width;
    // A cell narrower than its frames and margins still gets an empty text area, never a
    // reversed one.
    const int32_t text_width = cell->text_width > 0 ? cell->text_width : 0;
    r.cell_text_left = origin + cell->text_x;
    r.cell_text_right = r.cell_text_left + text_width;
    b.area_left = origin + cell->text_x;
    b.area_right = b.area_left + text_width;
  }
  r.text_area_left = b.area_left;
  r.text_area_right = b.area_right;
  const ParagraphFormat& f = b.format;
  const int32_t w = FrameSpace(f);
  int32_t x = b.area_left + f.left_indent;
  if (b.first_of_paragraph) x += f.first_line_indent;
  if (f.frame_flags & kFrameLeft) {
    const bool hanging_covers = !b.first_of_paragraph && f.first_line_indent < 0 && -f.first_line_indent >= w;
    if (!hanging_covers) x += w;
  }
  b.start_x = x;
  b.right_limit = b.area_right - ((f.frame_flags & kFrameRight) ? w : 0) - f.right_indent;
  r.indent_start = x;
  r.text_start = x;
}

// The width of the piece from..to: text between object characters and placeholders measured
// as spans, objects and placeholders by their own rules.
int32_t MeasurePiece(LineBreaker& b, int from, int to, LineMetrics* metrics) {
  int32_t total = 0;
  int start = from;
  while (start < to) {
    int end = start;
    while (end < to && b.text[end] != 1 && b.text[end] != 2) ++end;
    if (end > start) total += MeasureTextSpan(start, end, &b.mc, metrics, nullptr, nullptr);
    if (end < to) {
      const uint16_t run = RunAtOffset(b.mc.runs, b.mc.run_count, b.mc.selected_run, end);
      const CharRun* holder = run ? &b.mc.runs[run - 1] : nullptr;
      if (b.text[end] == 1) {
        b.holds_object = true;
        total += MeasureInlineObject(b.block, end, holder, metrics);
      } else {
        total += holder ? PlaceholderWidth(*holder) : kPlaceholderDefaultWidth;
      }
      ++end;
    }
    start = end;
  }
  return total;
}

// Where the word starting at p ends: at a word end, after an East Asian break character, at
// the decimal align point of a pending decimal tab, or after `limit` characters. *plain (may
// be null) tells that p..end holds no object character (1) and no field placeholder (2); it
// is false whenever that was not checked.
int FindWordEnd(const LineBreaker& b, int p, int limit, bool* plain = nullptr) {
  const bool east_asian = b.east_asian;
  const bool decimal = b.tabs.pending == kTabDecimal;
  if (plain) *plain = false;
  if (!east_asian && !decimal) {
    const int stop = std::min(b.length, p + limit);
    bool special = false;
    int end = p;
    for (;;) {
#if defined(__SSE2__)
      // Eight characters a step up to the first control character or blank (or one above
      // 0x7FFF, which the signed compare also stops at): that one is looked at below.
      const __m128i above_blank = _mm_set1_epi16(33);
      while (end + 8 <= stop) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.text + end));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi16(chars, above_blank)));
        if (mask != 0) {
          end += __builtin_ctz(mask) / 2;
          break;
        }
        end += 8;
      }
#endif
      if (end >= stop) break;
      const WCHAR c = b.text[end];
      if (c <= 32) {
        if (IsWordEnd(c)) break;
        special = special || c == 1 || c == 2;
      }
      ++end;
    }
    if (plain) *plain = !special;
    return end;
  }
  int end = p;
  while (end < b.length && !IsWordEnd(b.text[end]) && end - p < limit) {
    if (decimal && IsDecimalAlignPoint(b.text, b.tabs.tab_offset + 1, end)) break;
    ++end;
    if (east_asian && IsBreakAfterChar(b.text + end - 1)) break;
  }
  return end;
}

enum class TabResult { kPlaced, kEndsLine };

TabResult PlaceTab(LineBreaker& b, int tab_offset) {
  const int k = FindNextTabStop(b.format.tabs, b.x, b.right_limit, b.area_left, b.rects, b.rect_count,
                                b.right_to_left, &b.tabs);
  if (k == kNoTabStop) return TabResult::kEndsLine;
  b.last_tab_stop = k;
  b.tabs.tab_offset = tab_offset;
  b.x = b.tabs.stop_x;
  return TabResult::kPlaced;
}

bool ExceedsBreakLength(const LineBreaker& b, int word_end) {
  return static_cast<uint32_t>(word_end - b.record->line_start) > b.word_break_length;
}

// The line ends after the whole word; characters are hidden until the rest fits.
void ClipOverlongWord(LineBreaker& b, int from, int word_end, const int32_t* advances, int32_t total) {
  const int32_t available = b.right_limit - b.x;
  const uint16_t alignment = b.format.flags & kAlignMask;
  int hidden_start = 0, hidden_end = 0;
  int32_t visible = total;
  bool from_end = true;
  while (visible > available && word_end - from - hidden_start - hidden_end > 1) {
    const bool drop_end = alignment == kAlignRight ? false : alignment == kAlignCentre ? from_end : true;
    if (drop_end) {
      visible -= advances[word_end - from - 1 - hidden_end];
      ++hidden_end;
    } else {
      visible -= advances[hidden_start];
      ++hidden_start;
    }
    from_end = !from_end;
  }
  b.clipped = true;
  b.record->first_shown = from + hidden_start;
  b.record->end_of_shown = word_end - hidden_end;
  b.hidden = static_cast<uint16_t>(std::min(alignment == kAlignRight ? hidden_start : hidden_end, 0xFFF));
  b.line_end = word_end;
  b.x += visible;
  b.measured += visible;
}

// Breaks the word inside: drops characters from the end until the rest fits, at least one.
void BreakOverlongWord(LineBreaker& b, int from, int piece_end, const int32_t* advances) {
  int kept = piece_end - from;
  int32_t width = 0;
  for (int i = 0; i < kept; ++i) width += advances[i];
  while (kept > 1 && (b.x + width > b.right_limit || ExceedsBreakLength(b, from + kept))) {
    width -= advances[--kept];
  }
  LineMetrics scratch = b.metrics;
  width = MeasurePiece(b, from, from + kept, &scratch);
  while (kept > 1 && b.x + width >= b.right_limit) {
    --kept;
    width = MeasurePiece(b, from, from + kept, &scratch);
  }
  b.metrics = scratch;
  b.line_end = from + kept;
  b.x += width;
  b.measured += width;
}

// Nothing fit: the word starting at `from` (its piece ending at piece_end) is clipped or
// broken. False when even its first character does not fit between flow rectangles.
bool ApplyOverlongWordRule(LineBreaker& b, int from, int piece_end) {
  int word_end = piece_end;
  while (word_end < b.length && !IsWordEnd(b.text[word_end])) ++word_end;
  const bool clip = (b.instance->style_options & kStyleClipWords) && !ExceedsBreakLength(b, word_end) &&
                    word_end - from <= kMaxClippedWord;
  const int measured_to = clip ? word_end : piece_end;
  std::unique_ptr<int32_t[]> advances(new (std::nothrow) int32_t[static_cast<size_t>(measured_to - from) + 1]);
  LineMetrics word_metrics = b.metrics;
  const int32_t whole = MeasurePiece(b, from, word_end, &word_metrics);
  b.overflow = std::max(0, b.x + whole - b.right_limit);
  if (!advances) {
    // No room for the advances: the word stays whole on the line.
    b.metrics = word_metrics;
    b.line_end = word_end;
    b.x += whole;
    b.measured += whole;
    return true;
  }
  const uint16_t run = RunAtOffset(b.mc.runs, b.mc.run_count, b.mc.selected_run, from);
  LineMetrics range_metrics{};
  const int32_t total = MeasureCharRange(from, measured_to, b.block, &b.mc, run, &range_metrics, advances.get());
  if (b.rect_count > 0 && b.x + advances[0] > b.right_limit) return false;
  b.metrics = word_metrics;
  if (clip) {
    ClipOverlongWord(b, from, word_end, advances.get(), total);
  } else {
    BreakOverlongWord(b, from, piece_end, advances.get());
  }
  return true;
}

enum class WordResult { kTaken, kLineEnds, kNothingFit };

// A word right behind a tab that had to move: the tab gives its stop back and takes the next
// one from the word's new place. False when none follows.
bool PlaceTabAgain(LineBreaker& b, int piece_start, const TabState& before_word, bool at_point, int32_t at,
                   int32_t width, int32_t* new_x) {
  b.tabs = before_word;
  b.tabs.used = static_cast<uint16_t>(b.tabs.used & ~(1u << b.last_tab_stop));
  const int32_t tab_x = b.x;
  b.x = at;
  if (PlaceTab(b, piece_start - 1) == TabResult::kEndsLine) {
    b.x = tab_x;
    b.tabs = before_word;
    return false;
  }
  *new_x = AdvancePendingTab(b.x, width, at_point, &b.tabs);
  return true;
}

// Moves the word that would end at *new_x past the line's exclusions. A first word that then
// does not fit confines the line to the widest free interval; one that fits moves the line's
// start to where it now begins. False when a word behind a tab finds no stop any more.
bool MoveWordPastExclusions(LineBreaker& b, int piece_start, const TabState& before_word, bool at_point,
                            int32_t width, int32_t hyphen, int32_t* new_x) {
  const int32_t wanted = *new_x - width;
  const int32_t at = SkipExclusions(b.rects, b.rect_count, wanted, width + hyphen);
  if (at == wanted) return true;
  if (piece_start > b.record->line_start && b.text[piece_start - 1] == 9 && b.tabs.tab_offset == piece_start - 1) {
    return PlaceTabAgain(b, piece_start, before_word, at_point, at, width, new_x);
  }
  if (b.words == 0) {
    if (at + width + hyphen > b.right_limit) {
      int32_t left = 0, right = 0;
      WidestFreeInterval(b.rects, b.rect_count, b.start_x, b.right_limit, &left, &right);
      b.start_x = b.line_start_x = b.x = left;
      b.right_limit = right;
      *new_x = left + width;
      return true;
    }
    b.line_start_x = b.x = at;
  }
  *new_x = at + width;
  return true;
}

// One step of the word loop from b.pos.
WordResult TakeNextWord(LineBreaker& b) {
  const int piece_start = b.pos;
  if (b.text[b.pos] == 9 && b.pos < b.length) {
    if (PlaceTab(b, b.pos) == TabResult::kEndsLine) {
      b.line_end = b.pos;
      return WordResult::kLineEnds;
    }
    b.pos = b.line_end = b.pos + 1;
    return WordResult::kTaken;
  }
  int p = piece_start;
  if (p < b.length && (b.text[p] == 32 || b.text[p] == 31)) ++p;
  bool plain = false;
  const int word_end = FindWordEnd(b, p, kWordPiece, &plain);
  if (word_end == piece_start) {
    b.line_end = piece_start;
    return WordResult::kLineEnds;
  }
  if (!plain && b.mc.ahead) {
    // Objects and placeholders are measured on the pass's thread.
    b.mc.missed = true;
    b.line_end = piece_start;
    return WordResult::kLineEnds;
  }
  LineMetrics word_metrics = b.metrics;
  // A word without objects and placeholders is one span (the blank or optional hyphen
  // before it is neither).
  const int32_t width = plain ? MeasureTextSpan(piece_start, word_end, &b.mc, &word_metrics, nullptr, nullptr)
                              : MeasurePiece(b, piece_start, word_end, &word_metrics);
  const TabState saved_tabs = b.tabs;
  const bool at_point = b.tabs.pending == kTabDecimal && word_end < b.length &&
                        IsDecimalAlignPoint(b.text, b.tabs.tab_offset + 1, word_end);
  const int32_t laid_x = AdvancePendingTab(b.x, width, at_point, &b.tabs);
  // The run of the word's last character, for the hyphen: looked up only when needed.
  uint16_t run = 0;
  auto word_run = [&b, word_end, &run]() {
    if (run == 0) run = RunAtOffset(b.mc.runs, b.mc.run_count, b.mc.selected_run, word_end > 0 ? word_end - 1 : 0);
    return run;
  };
  const int32_t hyphen = b.text[word_end] == 31 ? HyphenWidth(&b.mc, word_run(), &word_metrics) : 0;
  int32_t new_x = laid_x;
  const int32_t x_before = b.x;
  const bool stop_found =
      b.rect_count == 0 || MoveWordPastExclusions(b, piece_start, saved_tabs, at_point, width, hyphen, &new_x);
  if (!stop_found || new_x + hyphen > b.right_limit || ExceedsBreakLength(b, word_end)) {
    b.tabs = saved_tabs;
    if (b.words > 0) b.x = x_before;  // a tab placed again for the word gives its stop back
    int32_t first_part = 0;
    if (b.mc.ahead && b.instance->hyphenation_callback && (b.instance->style_options & kStyleAutoHyphenation)) {
      b.mc.missed = true;  // the host's callback is asked on the pass's thread only
      return WordResult::kLineEnds;
    }
    const int split = HyphenateWord(&b.mc, b.instance, b.block, piece_start, word_end, b.x, b.right_limit,
                                    word_run(), &first_part, &word_metrics);
    if (split > piece_start) {
      b.x = AdvancePendingTab(b.x, first_part, false, &b.tabs);
      b.measured += first_part - b.prev_overhang;
      b.metrics = word_metrics;
      b.line_end = split;
      b.hyphenated = !IsHyphenOrDash(b.text[split - 1]);
      ++b.words;
      return WordResult::kLineEnds;
    }
    return b.words == 0 ? WordResult::kNothingFit : WordResult::kLineEnds;
  }
  b.measured += width - b.prev_overhang;
  b.metrics = word_metrics;
  b.prev_overhang = word_metrics.overhang;
  b.x = new_x;
  b.pos = b.line_end = word_end;
  ++b.words;
  return EndsLine(b.text[word_end]) ? WordResult::kLineEnds : WordResult::kTaken;
}

// Returns false when nothing fits between text-flow rectangles.
bool RunWordLoop(LineBreaker& b) {
  for (;;) {
    const int before = b.pos;
    const WordResult result = TakeNextWord(b);
    if (result == WordResult::kLineEnds) return true;
    if (result == WordResult::kNothingFit) {
      if (b.mc.ahead) {
        b.mc.missed = true;  // overlong words measure their characters through the context
        return true;
      }
      int p = b.pos;
      if (p < b.length && (b.text[p] == 32 || b.text[p] == 31)) ++p;
      return ApplyOverlongWordRule(b, b.pos, FindWordEnd(b, p, kWordPiece));
    }
    if (b.pos == before) return true;  // no progress: a guard, never expected
  }
}

void ApplyListLabel(LineBreaker& b, int16_t font_id) {
  if (!b.first_of_paragraph || b.format.list_type == kListTypeNone || b.format.list_type == 0) return;
  if (b.mc.ahead) {
    b.mc.missed = true;  // labels are measured through the context
    return;
  }
  // The blank after the label is measured in the line's first font, through the context.
  SelectCurrentFont(&b.mc);
  int32_t label_start = 0;
  const int32_t advance = MeasureListLabelAdvance(b.block, b.record->paragraph, b.ic, b.format, b.area_left,
                                                  b.start_x, b.right_limit, font_id, b.rects, b.rect_count,
                                                  &label_start);
  b.record->text_start = b.start_x + advance;
}

void ApplyAlignment(LineBreaker& b, int32_t end_x) {
  LineFormatRecord& r = *b.record;
  const uint16_t alignment = b.format.flags & kAlignMask;
  r.unaligned_text_start = r.text_start;
  r.text_width = end_x - r.text_start;
  r.alignment_and_hidden = static_cast<uint16_t>(alignment | (b.hidden & kHiddenCountMask));
  int32_t start = r.text_start;
  if (b.right_to_left) {
    start = b.area_left + b.area_right - b.right_limit;
    r.indent_start = b.area_left + b.area_right - b.right_limit;
  }
  if (b.rect_count == 0) {
    const int32_t free_space = b.right_limit - end_x;
    int32_t shift = 0;
    if (r.used_tab_stops != 0) {
      shift = b.right_to_left ? free_space : 0;
    } else if (alignment == kAlignRight) {
      shift = free_space;
    } else if (alignment == kAlignCentre) {
      shift = free_space / 2;
    } else if (alignment == kAlignJustify && b.right_to_left && EndsLine(b.text[b.line_end])) {
      shift = free_space;
    }
    start += shift;
  }
  r.text_start = start;
}

bool BeginsSection(const CTextBlock* block, int offset) {
  for (uint16_t i = 0; i < block->sections.count; ++i) {
    if (block->sections[i].start == offset + 1 && (i > 0 || block->prev != nullptr || offset > 0)) return true;
  }
  return false;
}

void ApplyPageViewFlags(LineBreaker& b, uint16_t paragraph, bool ends_paragraph) {
  LineFormatRecord& r = *b.record;
  const uint16_t pf = b.format.flags;
  const ParagraphEntry& entry = b.block->Paragraph(paragraph);
  auto grow_keep = [&](int end) { r.keep_range_end = static_cast<uint16_t>(std::max<int>(r.keep_range_end, end)); };
  if (!b.in_cell && (b.instance->view_mode & kViewPage)) {
    if (pf & kParagraphKeepTogether) r.flags |= kLineKeepTogether;
    if (pf & 0x20) r.flags |= kLineWidowOrphan2;
    if (pf & 0x40) r.flags |= kLineWidowOrphan3;
    if (pf & 0x80) r.flags |= kLineWidowOrphan4;
    if (pf & (kParagraphKeepTogether | kParagraphWidowMask)) {
      r.flags |= kWorkDoNotPaint;
      grow_keep(entry.end);
      if (ends_paragraph) r.flags |= kWorkCheckBreakRules;
    }
  }
  const bool previous_keeps =
      b.mc.ahead ? b.previous_keeps_with_next : PreviousLineKeepsWithNext(*b.block, r.line_index);
  if (b.first_of_paragraph && previous_keeps) r.flags |= kWorkCheckBreakRules;
  if (pf & kParagraphKeepWithNext) {
    r.flags |= kLineKeepWithNext;
    if (!b.in_cell) r.flags |= kWorkDoNotPaint;
    const int next = paragraph < b.block->paragraph_count() ? b.block->Paragraph(paragraph + 1).end : entry.end;
    grow_keep(next);
  }
  if (r.keep_range_end != 0 && b.block == b.instance->last_block &&
      r.keep_range_end < b.instance->format_through_position) {
    r.keep_range_end = 0;
  }
}

void ApplyFlags(LineBreaker& b, const SectionGeometry* geometry, uint16_t paragraph, bool ends_paragraph) {
  LineFormatRecord& r = *b.record;
  const WCHAR end = b.text[b.line_end];
  uint32_t f = r.flags;
  if (b.first_of_paragraph) f |= kLineFirstOfParagraph;
  if (!EndsOutsideWord(end) || b.hyphenated) f |= kLineEndsInWord;
  if (b.format.list_type != kListTypeNone && b.format.list_type != 0) f |= kLineListLabel;
  if (b.format.frame_flags & kFrameAnyLine) f |= kLineFramed;
  if (b.metrics.right_to_left_font) f |= kLineRightToLeftFont;
  if (b.first_of_paragraph && (b.format.flags & kParagraphPageBreakBefore)) f |= kLinePageBreakBefore;
  if (BeginsSection(b.block, r.line_start)) {
    f |= kLineBeginsSection;
    if (geometry->flag_0x400) f |= kLineRestartsNumbering;
  }
  if (end == 31 && b.words > 0 && !b.hyphenated) f |= kLineOptionalHyphen;
  if (b.right_to_left) f |= kLineRightToLeft;
  if (b.hyphenated) f |= kLineHyphenated;
  if (b.format.list_format.background_color != kBackgroundBeneath) f |= kLineBackground;
  if (b.holds_object) f |= kLineHoldsObjects;
  r.flags = f;
  ApplyPageViewFlags(b, paragraph, ends_paragraph);
}

void ApplyHeight(LineBreaker& b, uint16_t paragraph, bool ends_paragraph) {
  bool top_merged = false, bottom_merged = false;
  if ((b.format.frame_flags & kFrameMergeAll) == kFrameMergeAll) {
    ParagraphFormat neighbour;
    if (b.first_of_paragraph && NeighbourFormat(b.block, paragraph, -1, &neighbour, b.ahead_formats)) {
      top_merged = FramesMerge(b.format, neighbour);
    }
    if (ends_paragraph && NeighbourFormat(b.block, paragraph, +1, &neighbour, b.ahead_formats)) {
      bottom_merged = FramesMerge(b.format, neighbour);
    }
  }
  const bool document_start = b.block == b.instance->first_block && b.record->line_start == 0;
  LineVerticalParts parts{};
  parts.first_of_paragraph = b.first_of_paragraph;
  parts.ends_paragraph = ends_paragraph;
  parts.space_before_allowed = !document_start || (b.instance->behaviour_options & kBehaviourSpaceBeforeFirst) ||
                               b.in_cell;
  parts.top_frame = (b.format.frame_flags & kFrameTop) && !top_merged;
  parts.bottom_frame = (b.format.frame_flags & kFrameBottom) && !bottom_merged;
  ApplyLineHeight(b.record, b.format, b.metrics, parts);
}

}  // namespace

bool PreviousLineKeepsWithNext(const CTextBlock& block, uint32_t line_index) {
  return line_index > 1 && static_cast<int32_t>(line_index) - 1 <= block.line_count &&
         (block.Line(line_index - 1).flags & kLineKeepWithNext) != 0;
}

int NextLineStart(const LineFormatRecord& record, const WCHAR* text, int length) {
  const int end = record.line_end;
  if (end >= length) return length;
  return IsWordEnd(text[end]) && !(record.flags & kLineHyphenated) ? end + 1 : end;
}

int32_t MeasureListLabelAdvance(CTextBlock* block, uint16_t paragraph, HDC ic, const ParagraphFormat& format,
                                int32_t left_bound, int32_t x, int32_t right_limit, int16_t font_id,
                                const RECT* flow_rects, int flow_count, int32_t* label_start) {
  const int32_t label = MeasureListNumber(ListParagraph{block, paragraph}, ic, format,
                                          block->Paragraph(paragraph).list_number, font_id);
  const int32_t start = SkipExclusions(flow_rects, flow_count, x, label);
  if (label_start) *label_start = start;
  const int32_t label_end = start + label;
  if (label_end >= right_limit) return 0;
  WCHAR blank = u' ';
  SIZE blank_size{};
  int32_t text_x = label_end;
  if (format.first_line_indent < 0 && left_bound + format.left_indent >= label_end) {
    text_x = left_bound + format.left_indent;
  } else if (format.number_separator == 9) {
    TabState state{};
    const int k = FindNextTabStop(format.tabs, label_end, right_limit, left_bound, flow_rects, flow_count, false,
                                  &state);
    if (k != kNoTabStop) {
      text_x = state.stop_x;
    } else if (GetTextExtentPoint32W(ic, &blank, 1, &blank_size)) {
      text_x = label_end + blank_size.cx;
    }
  } else if (format.number_separator == 32 && GetTextExtentPoint32W(ic, &blank, 1, &blank_size)) {
    text_x = label_end + blank_size.cx;
  }
  if (text_x >= right_limit) return 0;
  return text_x - x;
}

namespace {

// Puts the context's font back when the scope ends: a font table font left selected in the
// shared information context would outlive its entry (GDI defers deleting a selected font).
class ContextFontScope {
 public:
  explicit ContextFontScope(MeasureContext* context) : context_(context) {}
  ~ContextFontScope() { RestoreContextFont(context_); }
  ContextFontScope(const ContextFontScope&) = delete;
  ContextFontScope& operator=(const ContextFontScope&) = delete;

 private:
  MeasureContext* context_;
};

// `ahead` (may be null): break on a worker thread from the caches only, with the line
// before's keep-with-next as given; *missed then tells that they could not answer.
struct AheadBreak {
  const AheadCaches* caches;
  bool previous_keeps_with_next;
  AheadFormatMemo* formats;
  bool missed;
};

int BreakLineIn(HDC ic, uint64_t signature, LineFormatRecord* record, CEditorInstance* instance, CTextBlock* block,
                TextBlockAccess* access, const SectionGeometry* geometry, const CellLayoutInfo* cell,
                int32_t* overflow, AheadBreak* ahead = nullptr) {
  LineBreaker b{};
  ContextFontScope keep_font(&b.mc);
  b.ic = ic;
  b.record = record;
  b.instance = instance;
  b.block = block;
  b.access = access;
  b.text = access->text;
  b.length = access->text_length;
  b.in_cell = cell != nullptr;
  b.east_asian = UseEastAsianBreaks();
  b.rects = LockedRects(access);
  b.rect_count = b.rects ? access->flow_rect_count : 0;
  b.word_break_length = instance->word_break_length == 0 ? 0xFFFF : instance->word_break_length;
  InitMeasureContext(&b.mc, ic, signature, block->runs.data(), block->run_count(), b.text);
  if (ahead) {
    b.mc.ahead = ahead->caches;
    b.previous_keeps_with_next = ahead->previous_keeps_with_next;
    b.ahead_formats = ahead->formats;
  }
  const uint16_t first_run = RunAtOffset(b.mc.runs, b.mc.run_count, record->first_run, record->line_start);
  record->first_run = first_run;
  SelectRunFont(&b.mc, first_run, &b.metrics);

  if (record->paragraph == 0 || record->paragraph > block->paragraph_count()) {
    record->paragraph = FindParagraphAtPosInBlock(block, record->line_start);
  }
  const uint16_t paragraph = record->paragraph;
  ReadParagraphFormat(block, paragraph, &b.format, b.ahead_formats);
  const ParagraphEntry& entry = block->Paragraph(paragraph);
  b.first_of_paragraph = record->line_start == entry.start - 1;
  b.right_to_left = (b.format.flags & kParagraphRightToLeft) != 0;
  ComputeBox(b, geometry, cell);

  record->first_shown = record->line_start;
  record->used_tab_stops = 0;
  b.pos = b.line_end = record->line_start;
  b.tabs.tab_offset = record->line_start - 1;
  const int16_t font_id = first_run ? b.mc.runs[first_run - 1].font_id : 0;
  ApplyListLabel(b, font_id);
  b.x = record->text_start;
  if (cell && (instance->behaviour_options & kBehaviourDecimalCells) &&
      IsDecimalTabCell(b.format.tabs, b.start_x, b.area_right - b.area_left)) {
    (void)PlaceTab(b, record->line_start - 1);
  }
  b.line_start_x = record->text_start;
  const bool fits = RunWordLoop(b);
  if (ahead) ahead->missed = b.mc.missed;
  if (!fits || b.mc.missed) return 0;

  int32_t end_x = b.x;
  if (b.text[b.line_end] == 31 && b.words > 0 && !b.hyphenated) {
    const uint16_t run = RunAtOffset(b.mc.runs, b.mc.run_count, b.mc.selected_run, b.line_end);
    const int32_t hyphen = HyphenWidth(&b.mc, run, &b.metrics);
    end_x += hyphen;
    b.measured += hyphen;
    if (b.mc.missed) {
      ahead->missed = true;
      return 0;
    }
  }
  if (!b.clipped) {
    record->first_shown = record->line_start;
    record->end_of_shown = b.line_end;
  }
  record->line_end = b.line_end;
  record->used_tab_stops = b.tabs.used;
  record->measured_width = static_cast<uint16_t>(std::clamp<int32_t>(b.measured, 0, 0xFFFF));
  record->last_run = RunAtOffset(b.mc.runs, b.mc.run_count, b.mc.selected_run, std::max(b.line_end - 1, 0));
  record->text_start = b.line_start_x;
  ApplyAlignment(b, end_x);

  const WCHAR end = b.text[b.line_end];
  const bool ends_paragraph = end == 10 || b.line_end >= b.length;
  ApplyHeight(b, paragraph, ends_paragraph);
  ApplyFlags(b, geometry, paragraph, ends_paragraph);
  if (overflow) *overflow = b.overflow;
  if (ahead && b.mc.missed) {
    ahead->missed = true;
    return 0;
  }
  return 1;
}

constexpr int32_t kTabMarkWidth = 200;

// The mark drawn for the character that ends the record's line; 0 for none (and for a tab,
// whose mark has the fixed width kTabMarkWidth).
WCHAR EndMarkOf(const CTextBlock* block, const LineFormatRecord& record, const WCHAR* text) {
  if (record.flags & kLineHyphenated) return 45;
  switch (record.line_end < block->length ? text[record.line_end] : 0) {
    case 10: return (record.cell_flags & kCellEnds) ? 164 : 182;
    case 11: return 172;
    case 31: return 45;
    case 32: return 183;
    case 160: return 176;
    default: return 0;
  }
}

bool EndsInTab(const CTextBlock* block, const LineFormatRecord& record, const WCHAR* text) {
  return !(record.flags & kLineHyphenated) && record.line_end < block->length && text[record.line_end] == 9;
}

int32_t MeasureEndMarkIn(HDC ic, uint64_t signature, const CTextBlock* block, const LineFormatRecord& record,
                         const WCHAR* text) {
  if (EndsInTab(block, record, text)) return kTabMarkWidth;
  WCHAR mark = EndMarkOf(block, record, text);
  if (mark == 0) return 0;
  const uint16_t run = RunAtOffset(block->runs.data(), block->run_count(), record.last_run, record.line_end);
  if (run == 0) return 0;
  CFontTable* fonts = ProcessFontTable();
  const CharRun& r = block->Run(run);
  HFONT font = fonts ? fonts->GetFontHandle(r.font_id) : nullptr;
  // Nearly every line ends in a mark: its width comes from the word width cache, which
  // answers exactly what measuring it in this font and context gives.
  const WordWidthKey key{reinterpret_cast<uint64_t>(font), signature, CacheEffects(r), &mark, 1};
  int32_t width = 0;
  if (font && LookupWordWidth(key, &width)) return width;
  // Measured in the run's font, which goes back out of the shared context afterwards.
  HGDIOBJ before = font ? SelectObject(ic, font) : nullptr;
  SIZE size{};
  const int measured = MeasureTextRun(ic, &mark, 1, r.effects, r.font_id, r.small_caps_percent, nullptr, nullptr, &size);
  if (before) SelectObject(ic, before);
  if (!measured) return 0;
  if (font) StoreWordWidth(key, size.cx);
  return size.cx;
}

// MeasureEndMarkIn from the copies alone; -1 when they cannot answer.
int32_t EndMarkWidthAhead(const AheadCaches& caches, uint64_t signature, const CTextBlock* block,
                          const LineFormatRecord& record, const WCHAR* text) {
  if (EndsInTab(block, record, text)) return kTabMarkWidth;
  const WCHAR mark = EndMarkOf(block, record, text);
  if (mark == 0) return 0;
  const uint16_t run = RunAtOffset(block->runs.data(), block->run_count(), record.last_run, record.line_end);
  if (run == 0) return 0;
  const HFONT font = caches.run_fonts[run - 1];
  const WordWidthKey key{reinterpret_cast<uint64_t>(font), signature, CacheEffects(block->Run(run)), &mark, 1};
  int32_t width = 0;
  return font && caches.words->Peek(key, &width) ? width : -1;
}

#ifndef NDEBUG
bool SameLine(const LineFormatRecord& a, const LineFormatRecord& b) {
  return a.line_index == b.line_index && a.page == b.page && a.page_shown == b.page_shown && a.column == b.column &&
         a.text_start == b.text_start && a.indent_start == b.indent_start && a.box_left == b.box_left &&
         a.box_right == b.box_right && a.cell_text_left == b.cell_text_left && a.cell_text_right == b.cell_text_right &&
         a.text_area_left == b.text_area_left && a.text_area_right == b.text_area_right &&
         a.unaligned_text_start == b.unaligned_text_start && a.top == b.top && a.text_top == b.text_top &&
         a.bottom == b.bottom && a.paint_bottom == b.paint_bottom && a.header_extent == b.header_extent &&
         a.footer_extent == b.footer_extent && a.row_reference == b.row_reference && a.cell_flags == b.cell_flags &&
         a.band_top_offset == b.band_top_offset && a.band_bottom_gap == b.band_bottom_gap &&
         a.object_extension == b.object_extension && a.cell_extension == b.cell_extension &&
         a.table_position == b.table_position && a.keep_range_end == b.keep_range_end &&
         a.text_height == b.text_height && a.text_width == b.text_width && a.measured_width == b.measured_width &&
         a.end_mark_width == b.end_mark_width && a.first_run == b.first_run && a.last_run == b.last_run &&
         a.paragraph == b.paragraph && a.ascent == b.ascent && a.alignment_and_hidden == b.alignment_and_hidden &&
         a.flags == b.flags && a.used_tab_stops == b.used_tab_stops && a.first_char == b.first_char &&
         a.line_start == b.line_start && a.line_end == b.line_end && a.first_shown == b.first_shown &&
         a.end_of_shown == b.end_of_shown;
}
#endif

// The pass's first break of the line, from the lines broken ahead when they hold it.
// The pass's first break of the line, from the lines broken ahead when they hold it (then
// the line taken, else null).
const LinesAhead::Line* BreakFirst(HDC ic, uint64_t signature, LineFormatRecord* record, CEditorInstance* instance,
                                   CTextBlock* block, TextBlockAccess* access, const SectionGeometry* geometry,
                                   const CellLayoutInfo* cell, int32_t* overflow, LayoutPass* pass) {
#ifndef NDEBUG
  const LineFormatRecord before = *record;
#endif
  const LinesAhead::Line* taken =
      pass != nullptr ? TakeLineBrokenAhead(pass, instance, block, access, *geometry, signature, cell, record) : nullptr;
  if (taken == nullptr) {
    (void)BreakLineIn(ic, signature, record, instance, block, access, geometry, cell, overflow);
    return nullptr;
  }
  *overflow = 0;
#ifndef NDEBUG
  // Debug builds break the line here as well: what was taken must be exactly that.
  LineFormatRecord check = before;
  int32_t check_overflow = 0;
  (void)BreakLineIn(ic, signature, &check, instance, block, access, geometry, cell, &check_overflow);
  assert(check_overflow == 0 && SameLine(check, *record));
#endif
  return taken;
}

// The end mark's width: the one found ahead when the line still ends as it did there.
int32_t EndMarkWidth(HDC ic, uint64_t signature, const CTextBlock* block, const LineFormatRecord& record,
                     const WCHAR* text, const LinesAhead::Line* taken) {
  if (taken != nullptr && taken->end_mark_width >= 0 && record.line_end == taken->record.line_end &&
      (record.flags & kLineHyphenated) == (taken->record.flags & kLineHyphenated) &&
      record.last_run == taken->record.last_run && (record.cell_flags & kCellEnds) == 0) {
    assert(taken->end_mark_width == MeasureEndMarkIn(ic, signature, block, record, text));
    return taken->end_mark_width;
  }
  return MeasureEndMarkIn(ic, signature, block, record, text);
}

}  // namespace

bool BreakLineAhead(const AheadCaches& caches, uint64_t signature, LineFormatRecord* record,
                    CEditorInstance* instance, CTextBlock* block, TextBlockAccess* access,
                    const SectionGeometry* geometry, bool previous_keeps_with_next, AheadFormatMemo* formats,
                    int32_t* end_mark_width) {
  AheadBreak ahead{&caches, previous_keeps_with_next, formats, false};
  const int broken = BreakLineIn(nullptr, signature, record, instance, block, access, geometry, nullptr, nullptr, &ahead);
  if (broken != 1 || ahead.missed) return false;
  *end_mark_width = EndMarkWidthAhead(caches, signature, block, *record, access->text);
  return true;
}

int BreakLine(HDC ic, LineFormatRecord* record, CEditorInstance* instance, CTextBlock* block,
              TextBlockAccess* access, const SectionGeometry* geometry, const CellLayoutInfo* cell,
              int32_t* overflow) {
  return BreakLineIn(ic, MeasureContextSignature(ic), record, instance, block, access, geometry, cell, overflow);
}

void FormatLine(HDC ic, LineFormatRecord* record, CEditorInstance* instance, CTextBlock* block,
                TextBlockAccess* access, SectionGeometry* geometry, HWND window, HDC dc, LayoutPass* pass) {
  record->paragraph = FindParagraphAtPosInBlock(block, record->line_start);
  record->first_char = static_cast<uint16_t>(record->line_start);
  FreeTextFlowRects(access);
  record->flags = 0;
  record->header_extent = record->footer_extent = 0;
  CellLayoutInfo cell_info{};
  const CellLayoutInfo* cell = GetCellLayoutInfo(block, record->line_start, &cell_info) ? &cell_info : nullptr;
  const int32_t top_before = record->top;
  int32_t overflow = 0;
  // The context keeps its mapping through the line: one signature serves every measuring.
  const uint64_t signature = LineLayoutSignature(ic);
  const LinesAhead::Line* taken =
      BreakFirst(ic, signature, record, instance, block, access, geometry, cell, &overflow, pass);
  MarkTableLine(0, record, access, cell, block, instance, geometry);
  const bool paragraph_objects = instance->paragraph_anchor_count > 0;
  int32_t objects_bottom = paragraph_objects ? PlaceParagraphObjects(window, instance, block, record) : 0;

  if ((instance->view_mode & kViewPage) && !cell) {
    if (PlaceFormattedLineOnPage(window, dc, instance, block, record, access, geometry, pass)) {
      (void)GetSectionGeometry(instance, block, record->line_start, 0, kGeometryHorizontal | kGeometryVertical,
                               static_cast<int32_t>(record->line_index), record->column, geometry);
      (void)BreakLineIn(ic, signature, record, instance, block, access, geometry, cell, &overflow);
    }
    if (geometry->columns > 1) record->flags |= kLineOnColumnPage;
    if (geometry->columns > 1 && geometry->separator_width > 0) record->flags |= kLineColumnSeparator;
  }

  if (instance->positioned_object_count > 0 || paragraph_objects) {
    if (pass) pass->range_bottom = std::max(pass->range_bottom, objects_bottom);
    const uint16_t rects = CollectTextFlowRects(window, instance, block, record, access);
    if (rects > 0 || objects_bottom > 0 || record->top != top_before) {
      const LineFormatRecord saved = *record;
      if (BreakLineIn(ic, signature, record, instance, block, access, geometry, cell, &overflow) == 0) {
        // Nothing fits beside the objects: the line goes below the lowest of them.
        *record = saved;
        PushLineBelowFlowRects(access, record);
        FreeTextFlowRects(access);
      }
    }
    if (paragraph_objects) GetObjectClearanceForLine(window, record, instance, block);
    if (instance->positioned_object_count > 0) (void)PushLineBelowObjects(window, instance, block, record);
  }

  if (instance->layout_request_bits & kRequestRecordLineExcess) {
    instance->widest_line_excess =
        static_cast<uint16_t>(std::clamp<int32_t>(std::max<int32_t>(instance->widest_line_excess, overflow), 0, 0xFFFF));
  }
  if (pass) pass->overflow_width = overflow;
  record->end_mark_width =
      static_cast<uint16_t>(EndMarkWidth(ic, signature, block, *record, access->text, taken));
  if (access->flow_rect_count > 0) record->flags |= kLineTextFlow;
}

int32_t MeasureEndMark(HDC ic, const CEditorInstance* /*instance*/, const CTextBlock* block,
                       const LineFormatRecord& record, const WCHAR* text) {
  return MeasureEndMarkIn(ic, MeasureContextSignature(ic), block, record, text);
}

}  // namespace qd
