/*
 * Works out how much of a page its footnotes take up. The references are entries of a
 * RangeFieldList over the main document, while their texts lie one after another in a separate
 * text window that is asked by messages. ReserveFootnoteArea and FootnoteReserveWithLine each turn
 * a page's lines into a range of document positions and pass it to MeasureFootnotesInRange, which
 * picks the entries and measures their texts. The text window's width is shared state: it is set
 * from the page geometry and kept for later measurements.
 */
#include "fields/footnote_area.h"

#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_list.h"
#include "format/section_geometry.h"
#include "layout/layout_bits.h"
#include "qdwin/gdi.h"
#include "qdwin/windows.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Serves both as the index into the instance's range_fields and as the kind sent with
// QDM_GETRANGEFIELDCOUNT.
constexpr int kFootnoteListKind = 6;

// The document y of the line holding the position in a footnote window.
bool LineTop(HWND w, int32_t position, int32_t* y) {
  const auto line = static_cast<int32_t>(SendMessageW(w, QDM_LINEFROMCHAR, 0, position));
  // Lines count from 1, so a smaller answer means no line was found; *y then stays unwritten.
  if (line < 1) return false;
  // The line query counts from 1, the rectangle query from 0.
  RECT rect{line - 1, 0, 0, 0};
  *y = static_cast<int32_t>(SendMessageW(w, QDM_GETLINERECT, 0, reinterpret_cast<LPARAM>(&rect)));
  return true;
}

// Line breaks, and so heights, depend on the width, so the window must have the page's text width
// before it is measured. An empty span such as 0, 0 leaves the width alone, which
// FootnoteReserveWithLine relies on. A span of 9000 twips gives 9000 * 96 / 1440 = 600 pixels;
// text_width remembers the 9000 so that an equal request costs no resize.
void SetFootnoteTextWindowWidth(RangeFieldList* list, int32_t left, int32_t right) {
  if (right <= left || right - left == list->text_width || list->text_window == nullptr) return;
  // Twips to pixels at the window's own resolution and zoom 100.
  const int32_t pixels = (right - left) * 96 / 1440;
  SetWindowPos(list->text_window, nullptr, 0, 0, pixels, 32000, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  list->text_width = right - left;
}

// Takes the distance from the top of text first to the top of the text after last. Of 5 texts,
// 2..3 measure from the top of 2 to the top of 4. Answers 0 when the window holds fewer texts than
// asked for or a query fails.
int32_t MeasureFootnoteTextHeight(RangeFieldList* list, int first, int last) {
  HWND w = list->text_window;
  const auto count = static_cast<int>(SendMessageW(w, QDM_GETRANGEFIELDCOUNT, kFootnoteListKind, 0));
  if (count < last || first < 1) return 0;
  INT range[2] = {0, 0};
  int32_t y1 = 0, y2 = 0;
  if (SendMessageW(w, QDM_GETFOOTNOTERANGE, static_cast<WPARAM>(first), reinterpret_cast<LPARAM>(range)) == 0 ||
      !LineTop(w, range[0], &y1)) {
    return 0;
  }
  // The last text has no successor to mark its end, so the height of the whole document does.
  if (last == count) {
    y2 = static_cast<int32_t>(SendMessageW(w, QDM_GETTEXTHEIGHT, 0, 0));
  } else if (SendMessageW(w, QDM_GETFOOTNOTERANGE, static_cast<WPARAM>(last + 1), reinterpret_cast<LPARAM>(range)) ==
                 0 ||
             !LineTop(w, range[0], &y2)) {
    return 0;
  }
  return y2 > y1 ? y2 - y1 : 0;
}

}  // namespace

RangeFieldList* GetFootnoteList(const CEditorInstance* instance) {
  return instance != nullptr ? instance->range_fields[kFootnoteListKind] : nullptr;
}

bool FootnoteListHasEntries(const CEditorInstance* instance) {
  const RangeFieldList* list = GetFootnoteList(instance);
  return list != nullptr && list->count > 0;
}

int32_t MeasureFootnotesInRange(RangeFieldList* list, int32_t start, int32_t end, int32_t page, int32_t left,
                                int32_t right, int* first, int* last) {
  *first = *last = 0;
  // The early break needs entries ordered by start. Both ends are exclusive for touching entries:
  // for 100..200, an entry 95..100 is skipped, 199..201 counts, and 200..201 ends the search.
  for (uint16_t i = 0; i < list->count; ++i) {
    const RangeFieldEntry& e = list->entries[i];
    if (e.end <= start) continue;
    if (e.start >= end) break;
    if (*first == 0) *first = i + 1;
    *last = i + 1;
  }
  // While a page's editor is open its texts may differ from those in the text window, so the
  // editor's own height counts and the area grows with typing. first and last are already set
  // here, so callers still learn which footnotes belong to the page.
  if (list->edit_page != 0 && page == list->edit_page && list->edit_window != nullptr) {
    return static_cast<int32_t>(SendMessageW(list->edit_window, QDM_GETTEXTHEIGHT, 0, 0));
  }
  if (*first == 0 || list->text_window == nullptr) return 0;
  SetFootnoteTextWindowWidth(list, left, right);
  return MeasureFootnoteTextHeight(list, *first, *last);
}

void ReserveFootnoteArea(const CEditorInstance* instance, const CTextBlock* top_block, int32_t top_line,
                         SectionGeometry* g) {
  RangeFieldList* list = GetFootnoteList(instance);
  if (list == nullptr || list->count == 0 || (instance->view_mode & layout_bits::kViewPageView) == 0) return;
  const uint16_t page = top_block->Line(static_cast<uint32_t>(top_line)).page;
  const int32_t start = PositionInDocument(instance, top_block, top_block->Line(static_cast<uint32_t>(top_line)).first_char);
  // The page ends where a line of a later page begins.
  int32_t end = instance->document_length;
  int32_t i = top_line + 1;
  for (const CTextBlock* b = top_block; b != nullptr; b = b->next, i = 1) {
    bool found = false;
    for (; i <= b->line_count; ++i) {
      if (b->Line(static_cast<uint32_t>(i)).page > page) {
        end = PositionInDocument(instance, b, b->Line(static_cast<uint32_t>(i)).first_char);
        found = true;
        break;
      }
    }
    if (found) break;
  }
  int first = 0, last = 0;
  const int32_t height = MeasureFootnotesInRange(list, start, end, page, g->text_left, g->text_right, &first, &last);
  // Without footnotes the geometry is left exactly as the caller passed it.
  if (first == 0) return;
  g->first_footnote = first;
  g->last_footnote = last;
  // With a text bottom of 15000 and texts 1000 high, the main text ends at 15000 - 1105 = 13895.
  g->text_bottom_less_footnotes = g->text_bottom - (height + kFootnoteAreaExtra);
}

int32_t FootnoteReserveWithLine(const CEditorInstance* instance, const CTextBlock* block, int32_t line_index,
                                int32_t page) {
  RangeFieldList* list = GetFootnoteList(instance);
  if (list == nullptr || list->count == 0 || (instance->view_mode & layout_bits::kViewPageView) == 0) return 0;
  // A line ends where the next one starts; the block's last line ends with the block.
  const uint16_t end_char = line_index < block->line_count ? block->Line(static_cast<uint32_t>(line_index + 1)).first_char
                                                           : block->length;
  const int32_t end = PositionInDocument(instance, block, end_char);
  // The page's lines placed before this one lead back to where the page begins.
  const CTextBlock* first_block = block;
  int32_t first_line = line_index;
  const CTextBlock* b = block;
  // Walks back line by line and, when i falls below 1, goes on with the last line of the previous
  // block. It stops at the first line of another page or at the document's start. The line at
  // line_index is not compared, since its page is the one passed in.
  for (int32_t i = line_index - 1;;) {
    if (i < 1) {
      b = b->prev;
      if (b == nullptr) break;
      i = b->line_count;
      continue;
    }
    if (b->Line(static_cast<uint32_t>(i)).page != page) break;
    first_block = b;
    first_line = i--;
  }
  const int32_t start =
      PositionInDocument(instance, first_block, first_block->Line(static_cast<uint32_t>(first_line)).first_char);
  int first = 0, last = 0;
  // The text window keeps the width the page geometry last gave it.
  const int32_t height = MeasureFootnotesInRange(list, start, end, page, 0, 0, &first, &last);
  return first != 0 ? height + kFootnoteAreaExtra : 0;
}

// An area from 1000 to 9000 with its top at 12000 gives the box 1000, 12030, 5000, 12045.
RECT FootnoteSeparatorBox(const RECT& area) {
  const int32_t top = area.top + kFootnoteSeparatorTop;
  return RECT{area.left, top, area.left + (area.right - area.left) / 2, top + kFootnoteSeparatorHeight};
}

// Needs n of at least 1; a number the text window does not know gives false, and *y is then
// unwritten.
bool FootnoteTextsTop(RangeFieldList* list, int n, int32_t* y) {
  if (list == nullptr || list->text_window == nullptr || n < 1) return false;
  INT range[2] = {0, 0};
  return SendMessageW(list->text_window, QDM_GETFOOTNOTERANGE, static_cast<WPARAM>(n),
                      reinterpret_cast<LPARAM>(range)) != 0 &&
         LineTop(list->text_window, range[0], y);
}

}  // namespace qd
