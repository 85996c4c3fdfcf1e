// The line table: storing and reloading one line, placing a line (its top, and in page view
// its page), the page-break rules, row walks and the searches across lines.
//
// Entry tops are relative to the block; the record's y values are document y. Every walk
// stays inside 1 .. line_count (the trailing entry is never a line).
#include "layout/line_table.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "format/section_geometry_walk.h"
#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_table_edit.h"
#include "layout/page_flow.h"
#include "layout/page_reassignment.h"
#include "layout/pages.h"
#include "layout/units.h"
#include "objects/object_layout.h"
#include "store/block_tops.h"
#include "store/text_block.h"
#include "tables/row_pagination.h"

namespace qd {
namespace {

constexpr uint16_t kViewPageView = 0x100;
constexpr uint16_t kViewScrollsVertically = 0x4000;
// A line with either mark already opens a column or a section, so the break rules do not move a
// break back onto it.
constexpr uint32_t kColumnOrSection = kLineBeginsColumn | kLineBeginsSection;

// Line numbers are 1-based here as in the whole table; line_count + 1 reaches the trailing entry.
const LineEntry& At(const CTextBlock* block, int32_t line) { return block->Line(static_cast<uint32_t>(line)); }
LineEntry& At(CTextBlock* block, int32_t line) { return block->Line(static_cast<uint32_t>(line)); }
// True when at least one of the given flags is set, not only when all are: kColumnOrSection relies
// on this.
bool Has(const LineEntry& line, uint32_t flags) { return (line.flags & flags) != 0; }
int32_t Bottom(const LineEntry& line) { return line.top + line.height; }
bool IsCellLine(const LineEntry& line) { return (line.cell_flags & kCellLine) != 0; }

// Saturates instead of wrapping: a height of 40000 is kept as 32767, where a plain cast would turn
// it negative.
int16_t ToI16(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, -32768, 32767)); }

// The shown characters of a stored line: hidden ones at the start, the end, or both.
void SplitHidden(uint16_t hidden, int* at_start, int* at_end) {
  // The count and the alignment share one word. Five hidden characters on a centred line give 2 at
  // the start and 3 at the end, so an odd one goes to the end.
  const int count = hidden & kHiddenCountMask;
  const uint16_t where = hidden & kAlignMask;
  if (where == kAlignRight) {
    *at_start = count;
    *at_end = 0;
  } else if (where == kAlignCentre) {
    *at_start = count / 2;
    *at_end = count - count / 2;
  } else {
    *at_start = 0;
    *at_end = count;
  }
}

// Columns of the page a line lies on: 1 unless the line is on a page with columns, then the
// highest column used on that page.
int PageColumnCount(const CTextBlock* block, int32_t line) {
  if (!Has(At(block, line), kLineOnColumnPage)) return 1;
  return GetPageColumnCount(block, line);
}

// Whether x lies in the line's horizontal band; a line in the last column of its page has no
// right limit unless it is a table line that does not reach the column's right edge.
bool BandHolds(const CTextBlock* block, int32_t line, int32_t x) {
  const LineEntry& entry = At(block, line);
  // The left edge belongs to the band, the right edge does not: a box at 1000 with width 500 holds
  // 1000 to 1499.
  if (x < entry.box_left) return false;
  if (static_cast<int64_t>(x) < static_cast<int64_t>(entry.box_left) + entry.box_width) return true;
  // Only past the box's right edge does the page's column count matter.
  if (IsCellLine(entry) && (entry.cell_flags & kCellReachesRight) == 0) return false;
  return entry.column >= PageColumnCount(block, line);
}

// In page view the last column used on a page of a section with more columns reaches to the
// page's right edge (a table line only when its cell reaches the column's right edge).
bool ReachesPageRightEdge(const CEditorInstance* instance, const CTextBlock* block, int32_t line,
                          const SectionGeometry& geometry) {
  // The trailing entry is turned away here because LoadLineState may ask for it, and it is not a
  // line on any page.
  if ((instance->view_mode & kViewPageView) == 0 || geometry.columns <= 1 || line > block->line_count) return false;
  const LineEntry& entry = At(block, line);
  if (IsCellLine(entry) && (entry.cell_flags & kCellReachesRight) == 0) return false;
  const int used = GetPageColumnCount(block, line);
  // With 3 columns set and 2 used, a line in column 2 reaches the page edge. When all 3 are used
  // nothing is left empty beside it and the box keeps its own right edge.
  return entry.column >= used && geometry.columns > used;
}

// Moves the fields that LineEntry and LineFormatRecord share by name. The box and the text's end
// are left to the ShiftLineX overloads: the entry stores a box width and an absolute text end, the
// record a right edge and a text width.
template <typename Line>
void ShiftHorizontal(Line* line, int32_t distance) {
  line->text_area_left += distance;
  line->text_area_right += distance;
  line->unaligned_text_start += distance;
  line->indent_start += distance;
  line->cell_text_left += distance;
  line->cell_text_right += distance;
  line->text_start += distance;
}

// The pagination works in document y, so the block's top is added here and taken off again in
// TakeSlot. The extents start at zero.
PageSlot SlotOf(const CEditorInstance* instance, const CTextBlock* block, const LineEntry& line) {
  PageSlot slot{};
  slot.top = BlockTop(instance, block) + line.top;
  slot.height = line.height;
  slot.page = line.page;
  slot.page_in_section = line.page_in_section;
  slot.column = line.column;
  slot.flags = line.flags;
  return slot;
}

// Writes the slot into the entry; a line that changed column moves sideways with it. The
// line's index when the new column is of another width (it must be broken again), else 0.
int32_t TakeSlot(CEditorInstance* instance, CTextBlock* block, int32_t index, const PageSlot& slot) {
  LineEntry& line = At(block, index);
  // Read before the slot overwrites it; the sideways shift below is measured from this column.
  const int from_column = line.column;
  line.top = slot.top - BlockTop(instance, block);
  line.page = static_cast<uint16_t>(slot.page);
  line.page_in_section = static_cast<int16_t>(slot.page_in_section);
  line.column = static_cast<uint16_t>(slot.column);
  line.flags = slot.flags;
  line.header_extent = slot.header_extent;
  line.footer_extent = slot.footer_extent;
  // Moving to another page in a column of the same number changes no x value, so the geometry is
  // not looked up.
  if (from_column == slot.column) return 0;
  SectionGeometry to{};
  // Without the new column's geometry the line keeps its old x values, although its page and
  // column are already written, and no new line breaking is asked for.
  if (GetSectionGeometry(instance, block, line.first_char, 0, kGeometryHorizontal, index, slot.column, &to) != kOk) {
    return 0;
  }
  const int32_t old_width = line.box_width;
  const int32_t distance = GetColumnShift(instance, block, line.first_char, from_column, slot.column, nullptr);
  ShiftLineX(&line, distance, to);
  return to.column_right - to.column_left != old_width ? index : 0;
}

// The walk is told about the line only after its entry holds the final page, column and top.
int32_t TakeObservedSlot(CEditorInstance* instance, CTextBlock* block, int32_t index, const PageSlot& slot,
                         PageWalk* walk) {
  const int32_t reported = TakeSlot(instance, block, index, slot);
  if (walk != nullptr) ObservePlacedLine(walk, block, index);
  return reported;
}

// Paginates without a walk's hint. The result code is not needed, since the slot itself carries
// the outcome and is written back in either case.
int32_t PlaceOnPage(CEditorInstance* instance, CTextBlock* block, int32_t index, bool must_move, PageSlot* slot) {
  (void)PaginateSlot(instance, block, index, At(block, index).first_char, must_move, 0, slot);
  return TakeSlot(instance, block, index, *slot);
}

// Lines are placed in ascending order, so the first index reported is the lowest. With 12 reported
// and then 14, layout has to continue from 12.
int32_t FirstReported(int32_t held, int32_t reported) { return held != 0 ? held : reported; }

// The page-view part of placing line *line_index: when it does not fit and a break rule moves
// the break back, the chosen line opens the next column or page and the lines after it up to
// the given one follow it there.
// A walk's hint (null: none) follows the placed line; lines moved back by a break rule are
// placed without it, and it is cleared after them.
int32_t PaginateLine(CEditorInstance* instance, CTextBlock* block, int32_t* line_index, PageWalk* walk) {
  const int32_t a = *line_index;
  PageSlot slot = SlotOf(instance, block, At(block, a));
  const int result = PaginateSlot(instance, block, a, At(block, a).first_char, false, 0, &slot, walk);
  // The break rules matter only when the line did not fit. In the other cases the slot is final
  // and the lines before it stay where they are.
  if (result == kSlotStays || !slot.overflowed) return TakeObservedSlot(instance, block, a, slot, walk);
  // The line stands where the text before it ended while the rules look back from it: a
  // keep-with-next chain there moves with it, one on another page or column does not.
  // Its own column comes back after: the sideways shift of a move starts from it.
  LineEntry& line = At(block, a);
  const LineEntry stored = line;
  line.page = static_cast<uint16_t>(slot.from_page);
  line.page_in_section = static_cast<int16_t>(slot.from_page_in_section);
  line.column = static_cast<uint16_t>(slot.from_column);
  // The rules read page and column from the entries, which is why the line's entry was changed for
  // the length of this call.
  const int32_t chosen = ApplyParagraphBreakRules(block, a);
  line.page = stored.page;
  line.page_in_section = stored.page_in_section;
  line.column = stored.column;
  // The rules move a break only backwards. A result equal to the line itself means the break stays
  // in front of it, and the slot already found is used.
  if (chosen < 1 || chosen >= a) return TakeObservedSlot(instance, block, a, slot, walk);
  if (walk != nullptr) ForgetPageStart(walk);
  *line_index = chosen;
  PageSlot moved = SlotOf(instance, block, At(block, chosen));
  int32_t reported = PlaceOnPage(instance, block, chosen, true, &moved);
  for (int32_t index = chosen + 1; index <= a; ++index) {
    LineEntry& line = At(block, index);
    // The line before has just been placed, so its bottom is the new start. This needs ascending
    // order: going backwards would stack lines on old positions.
    line.top = Bottom(At(block, index - 1));
    // These marks stem from the earlier placement. PaginateSlot starts without them, and as the
    // move is not forced here, a follower opens a new column or page only on its own account.
    line.flags &= ~(kLineBeginsPage | kLineBeginsColumn);
    PageSlot follower = SlotOf(instance, block, line);
    reported = FirstReported(reported, PlaceOnPage(instance, block, index, false, &follower));
  }
  return reported;
}

}  // namespace

ErrorCode StoreLineState(CTextBlock* block, TextBlockAccess* access, const LineFormatRecord& record) {
  const auto index = static_cast<int32_t>(record.line_index);
  // Index 0 names no line, and the table is left untouched.
  if (index < 1) return kErrorLineEntryAlloc;
  const bool beyond = index > block->line_count;
  // A paragraph that has grown by a line meets the first line of the next paragraph here.
  // Overwriting that entry would lose a stored line, so room is made first. Only one entry is
  // added, so the index may be at most line_count + 1.
  if (beyond || At(block, index).paragraph > record.paragraph) {
    const int32_t at = beyond ? block->line_count + 1 : index;
    if (InsertLineEntries(block, 0, at, 1) != kOk) return kErrorLineEntryAlloc;
  }
  // Taken only after the insertion, which can move the entries in memory.
  LineEntry& entry = At(block, index);
  entry.paragraph = record.paragraph;
  entry.first_char = static_cast<uint16_t>(record.line_start);
  entry.page = static_cast<uint16_t>(record.page);
  entry.page_in_section = record.page_shown;
  entry.column = static_cast<uint16_t>(record.column);
  // A record whose end lies before its start is stored with length 0; the cast would otherwise
  // make a huge length of it.
  entry.shown_length = static_cast<uint16_t>(std::max(0, record.line_end - record.line_start));
  entry.box_left = record.box_left;
  entry.box_width = record.box_right - record.box_left;
  entry.text_area_left = record.text_area_left;
  entry.text_area_right = record.text_area_right;
  entry.unaligned_text_start = record.unaligned_text_start;
  entry.indent_start = record.indent_start;
  entry.cell_text_left = record.cell_text_left;
  entry.cell_text_right = record.cell_text_right;
  entry.measured_width = static_cast<int16_t>(record.measured_width);
  entry.end_mark_width = static_cast<int16_t>(record.end_mark_width);
  // Tops are kept relative to the block, so moving a whole block does not mean rewriting its
  // lines.
  entry.top = record.top - SettledTop(block);
  entry.text_height = record.text_height;
  entry.ascent = static_cast<uint16_t>(record.ascent);
  entry.band_top_offset = record.band_top_offset;
  entry.band_bottom_gap = record.band_bottom_gap;
  entry.object_extension = record.object_extension;
  // The stored height and text top count as final: no spacing is left for SettleLineSpacing to add
  // or remove.
  entry.pending_top_spacing = 0;
  entry.pending_bottom_spacing = 0;
  entry.header_extent = record.header_extent;
  entry.footer_extent = record.footer_extent;
  entry.text_start = record.text_start;
  // Kept as a distance from the line's top. A record with top 5000, text top 5040 and bottom 5300
  // gives a text top of 40 and a height of 300.
  entry.text_top = ToI16(record.text_top - record.top);
  entry.text_end = record.text_start + record.text_width;
  entry.height = ToI16(record.bottom - record.top);
  entry.hidden_chars = record.alignment_and_hidden;
  entry.tab_stops_used = record.used_tab_stops;
  entry.row_reference = record.row_reference;
  entry.flags = record.flags & kLineStoredFlagsMask;
  entry.cell_flags = record.cell_flags;
  entry.alignment_shift = 0;
  entry.cell_extension = record.cell_extension;
  entry.cell_overflow = 0;
  // The access holds a bare pointer into the table, which would be stale once an insertion has
  // moved the entries.
  access->lines = block->lines.data();
  access->line_count = block->line_count;
  return kOk;
}

void LoadLineState(TextBlockAccess* access, LineFormatRecord* record, CTextBlock* block,
                   const CEditorInstance* instance, SectionGeometry* geometry) {
  const auto index = static_cast<int32_t>(record->line_index);
  // The trailing entry may be loaded as well. For an index outside the table the record keeps its
  // contents.
  if (index < 1 || index > block->line_count + 1) return;
  const LineEntry& entry = At(block, index);
  bool reaches_page_edge = false;
  // The geometry is optional. Without it, or when the lookup fails, the right edge is simply the
  // stored box's.
  if (geometry != nullptr && instance != nullptr &&
      GetSectionGeometry(instance, block, entry.first_char, 0, kGeometryHorizontal, index, entry.column, geometry) ==
          kOk) {
    reaches_page_edge = ReachesPageRightEdge(instance, block, index, *geometry);
  }
  record->page = static_cast<int16_t>(entry.page);
  record->page_shown = entry.page_in_section;
  record->column = static_cast<int16_t>(entry.column);
  record->text_start = entry.text_start;
  record->indent_start = entry.indent_start;
  record->box_left = entry.box_left;
  record->box_right = reaches_page_edge ? geometry->page_right : entry.box_left + entry.box_width;
  record->cell_text_left = entry.cell_text_left;
  record->cell_text_right = entry.cell_text_right;
  record->text_area_left = entry.text_area_left;
  record->text_area_right = entry.text_area_right;
  record->unaligned_text_start = entry.unaligned_text_start;
  record->top = BlockTop(instance, block) + entry.top;
  record->text_top = record->top + entry.text_top;
  record->bottom = record->top + entry.height;
  record->paint_bottom = record->bottom;
  record->header_extent = entry.header_extent;
  record->footer_extent = entry.footer_extent;
  record->row_reference = entry.row_reference;
  record->cell_flags = entry.cell_flags;
  record->band_top_offset = entry.band_top_offset;
  record->band_bottom_gap = entry.band_bottom_gap;
  record->object_extension = entry.object_extension;
  record->cell_extension = entry.cell_extension;
  record->text_height = entry.text_height;
  record->text_width = entry.text_end - entry.text_start;
  record->measured_width = static_cast<uint16_t>(entry.measured_width);
  record->end_mark_width = static_cast<uint16_t>(entry.end_mark_width);
  record->paragraph = entry.paragraph;
  record->ascent = static_cast<int16_t>(entry.ascent);
  record->alignment_and_hidden = entry.hidden_chars;
  record->flags = entry.flags;
  record->used_tab_stops = entry.tab_stops_used;
  record->first_char = entry.first_char;
  record->line_start = entry.first_char;
  // The stored length can reach past the text as it is now, so the end is cut to the text's
  // length.
  record->line_end = std::min<int32_t>(entry.first_char + entry.shown_length, access->text_length);
  int hidden_start = 0;
  int hidden_end = 0;
  SplitHidden(entry.hidden_chars, &hidden_start, &hidden_end);
  // The start is limited first and the end is then held at or behind it, so the shown range is
  // never reversed. A line from 100 to 110 with 4 hidden characters, centred, shows 102 to 108;
  // one from 100 to 103 with 5 hidden at its end shows the empty range at 100.
  record->first_shown = std::min(record->line_start + hidden_start, record->line_end);
  record->end_of_shown = std::max(record->first_shown, record->line_end - hidden_end);
}

namespace {

// AssignLinePage with the page-start hint of a walk in order (null: none).
int32_t AssignLinePageWith(CEditorInstance* instance, CTextBlock* block, int32_t* line_index, PageWalk* walk) {
  const int32_t a = *line_index;
  if (a < 1 || a > block->line_count) return 0;
  LineEntry& line = At(block, a);
  int32_t top = 0;
  bool from_predecessor = a == 1;
  const bool table_start = IsCellLine(line) && (line.cell_flags & kCellBegins) == 0;
  // The order of the cases matters. A line placed under its predecessor comes first; a table line
  // without kCellBegins counts as such too, unless the line before carries kCellRowEndKept. Next
  // comes a line that names the line it stands under, and last, with reference 0, one that keeps
  // its top. The test for a > 1 guards each look at line a - 1.
  if (a > 1 && (line.row_reference == kRowReferencePrevious ||
                (table_start && (At(block, a - 1).cell_flags & kCellRowEndKept) == 0))) {
    top = Bottom(At(block, a - 1));
  } else if (line.row_reference >= 1 && line.row_reference <= block->line_count) {
    top = Bottom(At(block, line.row_reference));
  } else if (line.row_reference == 0) {
    top = line.top;
  }
  if (a > 1 && top == 0 && line.row_reference != 0) from_predecessor = true;
  if (from_predecessor && block->prev != nullptr) {
    const CTextBlock* previous = block->prev;
    const int32_t n = previous->line_count;
    const int32_t reference = At(previous, n).row_reference;
    const int32_t named = reference == kRowReferencePrevious ? n - 1 : reference;
    // The predecessor's line n continues in this block's line 1: this line starts at its top,
    // which in page view may lie on a later page than the bottom of the line before it.
    if (named >= 1 && named <= n) {
      // Both cases give the top of the predecessor's last line: directly when it follows the line
      // before it, else as the bottom of the line it names.
      const int32_t start = reference == kRowReferencePrevious ? At(previous, n).top : Bottom(At(previous, named));
      // Converts from one block's origin to the other's. With the previous block at 1000, a start
      // of 4000 in it and this block at 4800, the top becomes 200. The sum is formed in 64 bits
      // and then limited.
      top = static_cast<int32_t>(
          std::clamp<int64_t>(static_cast<int64_t>(BlockTop(instance, previous)) + start - BlockTop(instance, block),
                              INT32_MIN, INT32_MAX));
    }
  }
  line.top = top;
  // Leftovers of an earlier placement are cleared before the view is looked at, so they also
  // vanish in views that do not paginate. PaginateLine writes them again where they apply.
  line.header_extent = 0;
  line.footer_extent = 0;
  line.flags &= ~(kLineBeginsPage | kLineBeginsColumn | kLineRepeatedHeaderRow);
  if (Has(line, kLineParagraphObjects)) {
    (void)MoveParagraphObjects(instance, block, line.first_char + 1, line.first_char + line.shown_length + 1,
                               line.box_left, line.top + line.band_top_offset);
  }
  if (Has(line, kLineHoldsObjects)) PlaceInlineObjectWindowsOfLine(instance, block, a);
  // Has to come before the tests below: settling changes the height and the text top, which the
  // band test and the pagination both read.
  if ((line.cell_flags & kCellPendingSpacing) != 0) (void)SettleLineSpacing(&line);
  // Without vertical scrolling the document height is the limit, and a line whose text ends below
  // it is reported. Block top 300, line top 200, text top 10 and text height 40 give 550, too much
  // for a height of 500. No page is assigned on this path.
  if ((instance->view_mode & kViewScrollsVertically) == 0) {
    const int64_t band_bottom =
        static_cast<int64_t>(BlockTop(instance, block)) + line.top + line.text_top + line.text_height;
    return band_bottom > instance->document_height ? a : 0;
  }
  if ((instance->view_mode & kViewPageView) == 0) return 0;
  // Table rows are paginated with the table layout, a row once its last line is placed.
  if (IsCellLine(line)) {
    if ((line.cell_flags & kCellRowEnd) != 0) {
      // Earlier lines of the row got only their tops; now the row is complete and is placed as a
      // whole, from its first line to this one.
      ReplaceStoredTableRow(instance, block, FindRowFirstLine(block, a), a);
      // Placing the row may have moved lines the walk has already seen, so its hint is dropped
      // before the row's last line is observed.
      if (walk != nullptr) ForgetPageStart(walk);
    }
    if (walk != nullptr) ObservePlacedLine(walk, block, a);
    return 0;
  }
  return PaginateLine(instance, block, line_index, walk);
}

}  // namespace

// For placing a single line: no hint is carried from one call to the next.
int32_t AssignLinePage(CEditorInstance* instance, CTextBlock* block, int32_t* line_index) {
  return AssignLinePageWith(instance, block, line_index, nullptr);
}

// For placing lines one after the other. The same walk has to be passed along, so that each placed
// line can serve as the hint for the next.
int32_t AssignLinePageInWalk(CEditorInstance* instance, CTextBlock* block, int32_t* line_index, PageWalk* walk) {
  return AssignLinePageWith(instance, block, line_index, walk);
}

// Returns the line at which the break should fall instead of the candidate, and changes nothing
// itself. Keep-together wins over the widow and orphan rule, and keep-with-next is applied to the
// result of either. A candidate outside the table comes back unchanged.
int32_t ApplyParagraphBreakRules(const CTextBlock* block, int32_t candidate) {
  if (candidate < 1 || candidate > block->line_count) return candidate;
  const uint16_t paragraph = At(block, candidate).paragraph;
  int32_t first = candidate;
  while (first > 1 && At(block, first - 1).paragraph == paragraph) --first;
  int32_t last = candidate;
  while (last < block->line_count && At(block, last + 1).paragraph == paragraph) ++last;
  const LineEntry& line = At(block, candidate);
  int32_t result = candidate;
  if (Has(line, kLineKeepTogether)) {
    // A paragraph whose first line already opens a column or section is too long to be kept whole;
    // moving it again would gain nothing, so the break stays at the candidate.
    if (!Has(At(block, first), kColumnOrSection)) result = first;
  } else if (Has(line, kLineWidowOrphanMask)) {
    const int32_t moved = ApplyWidowOrphanLines(block, first, last, candidate);
    if (moved >= 1 && moved <= block->line_count && !Has(At(block, moved), kColumnOrSection)) result = moved;
  }
  // Only a break in front of a paragraph can part it from the one before; inside a paragraph the
  // chain is not followed.
  if (Has(At(block, result), kLineFirstOfParagraph)) {
    result = std::min(result, BackUpOverKeepWithNext(block, result, result));
  }
  return result;
}

// Keeps at least k + 1 lines of the paragraph on each side of the break. With candidate 0 the
// break is taken from the first line marked as beginning a column; if there is none, the result is
// the first line.
int32_t ApplyWidowOrphanLines(const CTextBlock* block, int32_t first, int32_t last, int32_t candidate) {
  const LineEntry& head = At(block, first);
  const int32_t k = Has(head, kLineWidowOrphan2) ? 1 : Has(head, kLineWidowOrphan3) ? 2 : 3;
  // Fewer than 2 * (k + 1) lines cannot be divided with enough on both sides, so the paragraph
  // moves whole. With k = 1 this holds for up to 3 lines.
  if (last - first + 1 <= 2 * k + 1) return first;
  if (candidate == 0) {
    for (int32_t line = first; line <= last; ++line) {
      if (Has(At(block, line), kLineBeginsColumn)) {
        candidate = line;
        break;
      }
    }
  }
  if (candidate - first > k) {
    if (last - candidate + 1 <= k) return last - k;
    return candidate;
  }
  return first;
}

// Follows paragraphs marked keep-with-next upwards, a table row counting as one step. The chain
// moves as a whole or not at all: when it reaches back to a section start, a column start or
// another page or column, the candidate is returned. A reference outside the table turns off the
// page and column tests.
int32_t BackUpOverKeepWithNext(const CTextBlock* block, int32_t candidate, int32_t reference) {
  int32_t result = candidate;
  const LineEntry* ref = reference >= 1 && reference <= block->line_count ? &At(block, reference) : nullptr;
  while (result > 1) {
    const int32_t before = FindRowFirstLine(block, result - 1);
    const LineEntry& line = At(block, before);
    if (!Has(line, kLineKeepWithNext)) return result;
    if (Has(line, kLineBeginsSection)) return candidate;
    if (ref != nullptr &&
        (Has(line, kLineBeginsColumn) || line.page != ref->page || line.column != ref->column)) {
      return candidate;
    }
    result = before;
  }
  return result;
}

// Goes back to the line marked as the first of its row. A line outside a table is its own row and
// is returned as it is.
int32_t FindRowFirstLine(const CTextBlock* block, int32_t line) {
  if (line < 1) return line;
  // A line behind the stored ones is being laid out and has no entry yet: it begins its own
  // row unless the last stored line belongs to a row that has not ended.
  if (line > block->line_count) {
    const int32_t last = block->line_count;
    if (last < 1 || !IsCellLine(At(block, last)) || (At(block, last).cell_flags & kCellRowEnd) != 0) return line;
    line = last;
  }
  while (line > 1 && IsCellLine(At(block, line)) && (At(block, line).cell_flags & kCellRowFirstLine) == 0) --line;
  return line;
}

// Goes forward to the next line that starts a row or lies outside a table. It stops at the last
// line even if that is still inside a row.
int32_t SkipRowContinuationLines(const CTextBlock* block, int32_t line) {
  while (line >= 1 && line < block->line_count && IsCellLine(At(block, line)) &&
         (At(block, line).cell_flags & kCellRowFirstLine) == 0) {
    ++line;
  }
  return line;
}

// Picks the line that ends last: page decides first, then column, then the bottom; on a tie the
// earlier line stays. Column 0 admits all columns. Mode 0 passes over lines with included spacing,
// mode 2 takes their pending top spacing off the bottom. The result is 0 when nothing qualifies,
// but a range of one line is returned unchecked.
int32_t FindLastPlacedLine(const CTextBlock* block, int32_t first, int32_t last, int32_t column, int mode) {
  if (first == last) return first;
  int32_t best = 0;
  int64_t best_bottom = 0;
  last = std::min(last, block->line_count);
  for (int32_t index = std::max(first, 1); index <= last; ++index) {
    const LineEntry& line = At(block, index);
    if (column != 0 && line.column != column) continue;
    const bool spacing_included = (line.cell_flags & kCellSpacingIncluded) != 0;
    if (mode == 0 && spacing_included) continue;
    int64_t bottom = static_cast<int64_t>(line.top) + line.height;
    if (mode == 2 && spacing_included) bottom -= line.pending_top_spacing;
    if (best != 0) {
      const LineEntry& held = At(block, best);
      const bool wins = line.page > held.page || (line.page == held.page && line.column > held.column) ||
                        (line.page == held.page && line.column == held.column && bottom > best_bottom);
      if (!wins) continue;
    }
    best = index;
    best_bottom = bottom;
  }
  return best;
}

// Compares where the text starts, not the line's top, so spacing above the text counts. On a tie
// the earlier line stays, and an empty range gives its first line.
int32_t FindHighestLine(const CTextBlock* block, int32_t first, int32_t last) {
  if (first >= last) return first;
  int32_t best = first;
  int64_t best_top = static_cast<int64_t>(At(block, first).top) + At(block, first).text_top;
  for (int32_t index = first + 1; index <= std::min(last, block->line_count); ++index) {
    const int64_t top = static_cast<int64_t>(At(block, index).top) + At(block, index).text_top;
    if (top < best_top) {
      best = index;
      best_top = top;
    }
  }
  return best;
}

int32_t GetColumnShift(const CEditorInstance* instance, const CTextBlock* block, int offset, int from_column,
                       int to_column, SectionGeometry* geometry) {
  SectionGeometry scratch{};
  SectionGeometry* from = geometry != nullptr ? geometry : &scratch;
  // A geometry already filled by the caller is used as it is, and from_column is then not looked
  // at; an unfilled one is filled for the caller's next use. Left edges of 1000 and 5000 give a
  // shift of 4000. Failure also gives 0.
  if ((from->filled & kGeometryHorizontal) == 0 &&
      GetSectionGeometry(instance, block, offset, 0, kGeometryHorizontal, 1, from_column, from) != kOk) {
    return 0;
  }
  SectionGeometry to{};
  if (GetSectionGeometry(instance, block, offset, 0, kGeometryHorizontal, 1, to_column, &to) != kOk) return 0;
  return SaturateToInt32(static_cast<int64_t>(to.column_left) - from->column_left);
}

void ShiftLineX(LineEntry* line, int32_t distance, const SectionGeometry& geometry) {
  // Computed before box_left changes. A table line clear of the column's right edge keeps this
  // edge: left 1000, width 3000 and distance 4000 end at 8000.
  const int32_t right = line->box_left + line->box_width + distance;
  ShiftHorizontal(line, distance);
  line->text_end += distance;
  line->box_left += distance;
  const bool cell = IsCellLine(*line);
  // Text lines, and cells that touch the column's edge, take the new column's edge instead of the
  // shifted one, so they fill a column of another width.
  if (!cell || (line->cell_flags & kCellReachesLeft) != 0) line->box_left = geometry.column_left;
  const int32_t snapped_right = !cell || (line->cell_flags & kCellReachesRight) != 0 ? geometry.column_right : right;
  line->box_width = snapped_right - line->box_left;
}

// Same rule as for an entry, but the record stores its right edge, so both sides are shifted and
// snapped independently.
void ShiftLineX(LineFormatRecord* record, int32_t distance, const SectionGeometry& geometry) {
  ShiftHorizontal(record, distance);
  record->box_left += distance;
  record->box_right += distance;
  const bool cell = (record->cell_flags & kCellLine) != 0;
  if (!cell || (record->cell_flags & kCellReachesLeft) != 0) record->box_left = geometry.column_left;
  if (!cell || (record->cell_flags & kCellReachesRight) != 0) record->box_right = geometry.column_right;
}

int32_t FindLineAboveAtX(int32_t line, const CTextBlock* block, int32_t* out_line, const CTextBlock** out_block,
                         int32_t x, const CEditorInstance* instance) {
  const int64_t given_top = static_cast<int64_t>(BlockTop(instance, block)) + At(block, line).top;
  const CTextBlock* walk = block;
  int32_t index = line - 1;
  while (walk != nullptr) {
    for (; index >= 1; --index) {
      const int64_t top = static_cast<int64_t>(BlockTop(instance, walk)) + At(walk, index).top;
      // The top must be strictly higher, so neighbouring cells that start level with the given
      // line are passed over. The out values are written only on a hit.
      if (top < given_top && BandHolds(walk, index, x)) {
        *out_line = index;
        *out_block = walk;
        return SaturateToInt32(top);
      }
    }
    walk = walk->prev;
    if (walk != nullptr) index = walk->line_count - 1;
  }
  return 0;
}

int32_t FindLineBelowAtX(int32_t line, const CTextBlock* block, int32_t* out_line, const CTextBlock** out_block,
                         int32_t x, const CEditorInstance* instance) {
  const int64_t given_top = static_cast<int64_t>(BlockTop(instance, block)) + At(block, line).top;
  const CTextBlock* walk = block;
  int32_t index = line + 1;
  while (walk != nullptr) {
    const int32_t end = walk->next != nullptr ? walk->line_count - 1 : walk->line_count;
    for (; index <= end; ++index) {
      const int64_t top = static_cast<int64_t>(BlockTop(instance, walk)) + At(walk, index).top;
      if (top > given_top && BandHolds(walk, index, x)) {
        *out_line = index;
        *out_block = walk;
        return SaturateToInt32(top);
      }
    }
    walk = walk->next;
    index = 1;
  }
  return 0;
}

// Adds the pending bottom spacing, takes the pending top spacing out and returns the latter. A
// height of 300 with 40 pending below, 60 above and a text top of 80 becomes height 280 and text
// top 20. As the pending values are cleared, a second call changes no measure.
int32_t SettleLineSpacing(LineEntry* entry) {
  entry->height = ToI16(entry->height + entry->pending_bottom_spacing);
  entry->pending_bottom_spacing = 0;
  const int32_t top_spacing = entry->pending_top_spacing;
  if (top_spacing != 0) {
    entry->text_top = ToI16(entry->text_top - top_spacing);
    entry->height = ToI16(entry->height - top_spacing);
    entry->pending_top_spacing = 0;
  }
  entry->cell_flags &= ~kCellSpacingIncluded;
  return top_spacing;
}

}  // namespace qd
