// Page walks over the line tables, page counts and shown numbers, page tops, the page
// information record and the page attributes.
//
// Every walk stays within lines 1 .. line_count of each block and treats a block without a
// line table as the end of what is laid out.
#include "layout/pages.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/deferred_placement.h"
#include "layout/line_entry.h"
#include "store/block_tops.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/section_format_table.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr ErrorCode kErrorPageAttributes = 0xA845;
constexpr uint32_t kLandscape = 0x40000000;

bool InPageView(const CEditorInstance* instance) { return (instance->view_mode & kViewPage) != 0; }
bool HasTable(const CTextBlock* block) { return block != nullptr && !block->lines.empty() && block->line_count >= 1; }
const LineEntry& At(const CTextBlock* block, int32_t line) { return block->Line(static_cast<uint32_t>(line)); }

// Sums every block, with or without a line table, so the length can reach past the text that is
// laid out.
int32_t DocumentLength(const CEditorInstance* instance) {
  int32_t length = 0;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) length += block->length;
  return length;
}

// A line of a table row that did not start it: lines of the row's later pages may lie
// before it in text order.
bool ContinuesBrokenRow(const LineEntry& line) {
  return (line.cell_flags & kCellLine) != 0 && (line.cell_flags & kCellRowFirstLine) == 0;
}

}  // namespace

// Walks backwards from the given line to the one flagged as beginning its page, crossing into
// earlier blocks as needed. The caller's block and line are written only when that line is found;
// if another page or the end of the tables comes first, both stay as they were.
void SeekFirstLineOfPage(CTextBlock** block, int32_t* line) {
  if (!HasTable(*block) || *line < 1 || *line > (*block)->line_count) return;
  const uint16_t page = At(*block, *line).page;
  CTextBlock* walk = *block;
  int32_t index = *line;
  while (walk != nullptr && HasTable(walk)) {
    for (; index >= 1; --index) {
      const LineEntry& entry = At(walk, index);
      // A table row broken across pages holds lines of both pages in text order.
      if (entry.page != page && !ContinuesBrokenRow(entry)) return;
      // Only a broken row's line gets here with another page; it is stepped over because lines of
      // the wanted page may still lie before it.
      if (entry.page != page) continue;
      if ((entry.flags & kLineBeginsPage) != 0) {
        *block = walk;
        *line = index;
        return;
      }
    }
    walk = walk->prev;
    if (walk != nullptr) index = walk->line_count;
  }
}

// Moves block and line to the first later line with a higher page number and returns 1; on 0 both
// are unchanged. The test is for a greater page, not for page + 1, so a gap in the numbers does
// not stop the search.
int SeekNextPage(CTextBlock** block, int32_t* line) {
  if (!HasTable(*block) || *line < 1 || *line > (*block)->line_count) return 0;
  const uint16_t page = At(*block, *line).page;
  int32_t index = *line + 1;
  for (CTextBlock* walk = *block; walk != nullptr && HasTable(walk); walk = walk->next, index = 1) {
    // Pages only grow along the document: a block ending on this page holds no later one.
    if (At(walk, walk->line_count).page <= page) continue;
    for (; index <= walk->line_count; ++index) {
      if (At(walk, index).page > page) {
        *block = walk;
        *line = index;
        return 1;
      }
    }
  }
  return 0;
}

// Finds the last line by stepping back one line from the start of the next page. With no next page
// the answer is the document's last line. The start must be a valid line, because SeekNextPage
// also answers 0 for one outside its table.
int SeekLastLineOfPage(const CEditorInstance* instance, CTextBlock** block, int32_t* line) {
  CTextBlock* next_block = *block;
  int32_t next_line = *line;
  if (SeekNextPage(&next_block, &next_line) == 0) {
    CTextBlock* last = instance->last_block;
    if (!HasTable(last)) return 0;
    *block = last;
    *line = last->line_count;
    return 1;
  }
  if (next_line > 1) {
    *block = next_block;
    *line = next_line - 1;
    return 1;
  }
  if (next_block->prev == nullptr) return 0;
  *block = next_block->prev;
  *line = next_block->prev->line_count;
  return 1;
}

// Gives the highest column number met from the line to the end of its page or to the next section
// start, whichever comes first. Lines in columns 1, 1, 2 followed by a new page give 2. Columns
// that hold no line are not counted.
int GetPageColumnCount(const CTextBlock* block, int32_t line) {
  if (!HasTable(block) || line < 1 || line > block->line_count) return 1;
  // A table line counts from the first line of its row.
  while (line > 1 && (At(block, line).cell_flags & kCellLine) != 0 && (At(block, line).cell_flags & kCellRowFirstLine) == 0) {
    --line;
  }
  const uint16_t page = At(block, line).page;
  int columns = 1;
  int32_t index = line;
  for (const CTextBlock* walk = block; walk != nullptr && HasTable(walk); walk = walk->next, index = 1) {
    for (; index <= walk->line_count; ++index) {
      const LineEntry& entry = At(walk, index);
      if (entry.page != page) return columns;
      // The starting line may itself begin a section; without the exception the count would end
      // there at 1.
      if ((entry.flags & kLineBeginsSection) != 0 && !(walk == block && index == line)) return columns;
      columns = std::max<int>(columns, entry.column);
    }
  }
  return columns;
}

int32_t GetPageCount(const CEditorInstance* instance) {
  if (!InPageView(instance)) return 1;
  int32_t pages = 0;
  int32_t bottom = 0;
  // A pending document end takes precedence over the page stored in the last line.
  if (PendingDocumentEnd(instance, &pages, &bottom)) return pages;
  const CTextBlock* last = instance->last_block;
  if (!HasTable(last)) return 0;
  return At(last, last->line_count).page;
}

// Walks the section starts in order and keeps the numbering of the last restart that the page has
// reached. With 10 pages and a restart at the top of page 4, page 6 is shown as 3 and the range is
// 7 pages. The three out pointers may be null. Outside page view the page comes back unchanged.
int32_t GetPageNumberInfo(const CEditorInstance* instance, int32_t page, int32_t* pages_in_range,
                          int32_t* restarted, int32_t* page_count) {
  const int32_t n = GetPageCount(instance);
  int32_t shown = page;
  int32_t range = n;
  int32_t restart = 0;
  if (InPageView(instance)) {
    bool done = false;
    for (const CTextBlock* block = instance->first_block; block != nullptr && !done && HasTable(block);
         block = block->next) {
      for (int32_t index = 1; index <= block->line_count && !done; ++index) {
        const LineEntry& line = At(block, index);
        if ((line.flags & kLineBeginsSection) == 0) continue;
        const int32_t e = line.page;
        const bool restarts = (line.flags & kLineRestartsNumbering) != 0;
        // A section that begins inside a page leaves that page to the earlier numbering.
        const bool at_top = (line.flags & kLineBeginsPage) != 0;
        const bool reached = at_top ? e <= page : e < page;
        if (reached) {
          // Overwritten by each section reached, so a later section that continues the numbering
          // clears it, while shown and range still count from the earlier restart.
          restart = restarts ? 1 : 0;
          if (restarts) {
            shown = page - e + 1;
            range = n - e + 1;
          }
        } else if (restarts) {
          // Cuts the range at the next restart. In the example above, a restart at the top of page
          // 9 gives 7 + 9 - 10 - 1 = 5, pages 4 to 8; one inside page 9 leaves that page in the
          // range and gives 6.
          range = at_top ? range + e - n - 1 : range + e - n;
          done = true;
        }
      }
    }
  }
  if (pages_in_range != nullptr) *pages_in_range = range;
  if (restarted != nullptr) *restarted = restart;
  if (page_count != nullptr) *page_count = n;
  return shown;
}

CTextBlock* FindPageFirstLine(const CEditorInstance* instance, int32_t page, int32_t* line) {
  *line = 0;
  if (page < 1) return nullptr;
  for (CTextBlock* block = instance->first_block; block != nullptr && HasTable(block); block = block->next) {
    // Relies on pages growing along the document: a block whose last line lies before the page is
    // skipped without scanning its lines.
    if (At(block, block->line_count).page < page) continue;
    for (int32_t index = 1; index <= block->line_count; ++index) {
      const uint16_t at = At(block, index).page;
      if (at == page) {
        *line = index;
        return block;
      }
      if (at > page) return nullptr;
    }
  }
  return nullptr;
}

int32_t GetPageTop(const CEditorInstance* instance, int32_t page) {
  if (!InPageView(instance) || page < 1) return 0;
  int32_t line = 0;
  const CTextBlock* block = FindPageFirstLine(instance, page, &line);
  if (block == nullptr) return 0;
  const LineEntry& entry = At(block, line);
  // A line that opens a page is placed its header extent below the page top, so taking the extent
  // off gives the page top. Block top 20000, line top 3000 and extent 700 give 22300.
  return BlockTop(instance, block) + entry.top - entry.header_extent;
}

// Unlike GetPageTop, this returns the top of the page's first line with the header extent still
// included, and -1 for an invalid line. If no page start is found, the top of the given line is
// returned.
int32_t GetPageTopOfLine(const CEditorInstance* instance, CTextBlock* block, int32_t line) {
  if (!HasTable(block) || line < 1 || line > block->line_count) return -1;
  CTextBlock* first = block;
  SeekFirstLineOfPage(&first, &line);
  return BlockTop(instance, first) + At(first, line).top;
}

// All checks come before the first write, so a return of 0 leaves the record untouched. On success
// caller_field alone keeps its value.
int GetPageInfo(const CEditorInstance* instance, int32_t page, PageInfoRecord* record) {
  if (!InPageView(instance) || page < 1 || record == nullptr) return 0;
  int32_t line = 0;
  CTextBlock* block = FindPageFirstLine(instance, page, &line);
  if (block == nullptr) return 0;
  const LineEntry& entry = At(block, line);
  SectionGeometry g{};
  if (GetSectionGeometry(instance, block, entry.first_char, 0, kGeometryHorizontal | kGeometryVertical, line,
                         entry.column, &g) != kOk) {
    return 0;
  }
  const int32_t first = GetBlockStartPos(instance, block) + entry.first_char;
  CTextBlock* next_block = block;
  int32_t next_line = line;
  // The last page runs to the document end; any other ends where the next page's first line
  // begins. A page from 1200 with the next at 3050 has 1850 characters.
  int32_t end = DocumentLength(instance);
  if (SeekNextPage(&next_block, &next_line) != 0) {
    end = GetBlockStartPos(instance, next_block) + At(next_block, next_line).first_char;
  }
  if (end < first) return 0;
  record->section = GetSectionNumberAtPos(instance, block, entry.first_char);
  record->page_in_section = entry.page_in_section;
  record->first_position = first;
  record->char_count = end - first;
  record->page_rect[0] = g.page_left;
  record->page_rect[1] = g.page_top;
  record->page_rect[2] = g.page_right;
  record->page_rect[3] = g.page_bottom;
  record->text_rect[0] = g.text_left;
  record->text_rect[1] = g.text_top;
  record->text_rect[2] = g.text_right;
  record->text_rect[3] = g.text_bottom;
  return 1;
}

// Every early return gives the landscape bit. A page out of range, or a view other than page view,
// leaves error at kOk; only a failed lookup sets it.
uint32_t GetPageAttributes(const CEditorInstance* instance, int32_t page, ErrorCode* error) {
  *error = kOk;
  if (!InPageView(instance) || page < 1 || page > GetPageCount(instance)) return kLandscape;
  int32_t line = 0;
  const CTextBlock* block = FindPageFirstLine(instance, page, &line);
  if (block == nullptr) {
    *error = kErrorPageAttributes;
    return kLandscape;
  }
  if (block->sections.items == nullptr || block->sections.count == 0) {
    *error = kErrorGeometryNoSections;
    return kLandscape;
  }
  const uint16_t k = FindSectionAtPos(block->sections.items, At(block, line).first_char, block->sections.count);
  SectionFormat format{};
  const CSectionFormatTable* table = ProcessSectionFormatTable();
  // The section number is 1-based, with 0 meaning none, so it must be tested before k - 1 is used
  // as an index.
  if (k == 0 || table == nullptr ||
      table->GetSectionFormat(block->sections[static_cast<uint16_t>(k - 1)].format_id, &format) <= 0) {
    *error = kErrorPageAttributes;
    return kLandscape;
  }
  // Passes on only the top two flag bits, the landscape bit being the lower of them.
  return format.flags & 0xC0000000u;
}

}  // namespace qd
