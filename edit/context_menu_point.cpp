/*
 * Turns a client point into the context bits that choose a menu, and into the ids its commands
 * need later. In page view the height of the point first decides between the header, text and
 * footer zones of a section; in other views the point goes straight to the text test. The field
 * and the selection test depend on the point, while table cells, proofing mark and range fields
 * are taken from the selection or the caret. The record is written in one block at the end, so an
 * early return leaves it as the caller prepared it.
 */
#include "edit/context_menu_point.h"

#include "core/editor_instance.h"
#include "core/geometry_queries.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "edit/selection_ends.h"
#include "fields/field_insert.h"
#include "fields/field_lookup.h"
#include "fields/field_services.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "format/section_geometry.h"
#include "layout/twips_mapping.h"
#include "objects/object_record.h"
#include "layout/units.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/table_queries.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr int kControlIdFootnoteEditor = 0x8019;

bool InPageView(const CEditorInstance* instance) { return (instance->view_mode & kViewPage) != 0; }

// The text field bits of the field under a document position.
uint32_t FieldBits(const CEditorInstance* instance, int32_t position, uint16_t* field_id) {
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  // On a return of 0 field_id is not written, so the caller's initial 0 keeps meaning that there
  // is no field.
  if (block == nullptr) return 0;
  uint8_t flags = 0, extra = 0, type = 0;
  const uint16_t id = GetFieldAtPos(block, offset, &flags, &extra, &type);
  if (id == 0) return 0;
  *field_id = id;
  // The three results exclude one another: a page number or form field does not also get
  // QDCTX_FIELD, so a test for that bit alone misses them.
  if (type >= 14 && type <= 17) return QDCTX_FORMFIELD;
  if (type == 3 || type == 9) return QDCTX_PAGENUMBERFIELD;
  return QDCTX_FIELD;
}

// Steps 2 of the classification: the text under the point.
uint32_t TextBits(HWND window, CEditorInstance* instance, HDC dc, POINT client, bool test_selection,
                  uint16_t* field_id) {
  ErrorCode status = kOk;
  const int32_t position = GetCharPosAtPoint(window, dc, instance, client, false, nullptr, &status);
  // Without a text position neither selection bit is set, and ClassifyPointForMenu then skips the
  // proofing mark and the range fields as well.
  if (position < 0) return 0;
  uint32_t bits = FieldBits(instance, position, field_id);
  // From here on exactly one of the two selection bits is set, which is how callers can tell that
  // text was hit.
  if (IsSelectionEmpty(instance)) {
    bits |= QDCTX_OUTSIDESELECTION;
  } else if (!test_selection) {
    bits |= QDCTX_ONSELECTION;
  } else {
    SelectionRange range;
    (void)GetOrderedSelection(instance, &range, 0);
    const int32_t start = PositionInDocument(instance, range.block_a, range.offset_a);
    const int32_t end = PositionInDocument(instance, range.block_b, range.offset_b);
    // The end is excluded: with a selection from 10 to 15, position 14 is on it and position 15 is
    // outside.
    bits |= position >= start && position < end ? QDCTX_ONSELECTION : QDCTX_OUTSIDESELECTION;
  }
  SelectionRange cells;
  uint32_t table = 0;
  // Depends on the instance's selection, not on the point, so a click elsewhere can still report
  // table cells.
  if (GetSelectionTableCells(instance, &cells, &table)) bits |= QDCTX_TABLECELLS;
  return bits;
}

// The proofing mark (of kinds 1 and 4) covering the selection's start, and for a selection its
// end too when it is the same mark; 0 when none.
int32_t ProofingMarkOfSelection(HWND window, CEditorInstance* instance) {
  // The kinds are a bit set in the high word: 1 + 4 = 5, giving 0x50000.
  const WPARAM kinds = static_cast<WPARAM>(5) << 16;
  SelectionRange range;
  (void)GetOrderedSelection(instance, &range, 0);
  const int32_t start = PositionInDocument(instance, range.block_a, range.offset_a);
  const int32_t end = PositionInDocument(instance, range.block_b, range.offset_b);
  const auto first = static_cast<int32_t>(SendMessageW(window, QDM_FINDNEXTMARK, kinds, start));
  // An empty selection needs one lookup. For a selection from 10 to 15 the second lookup is at 14,
  // its last character, and two different marks give 0 because no single mark fits the whole
  // selection.
  if (first == 0 || end <= start) return first;
  const auto last = static_cast<int32_t>(SendMessageW(window, QDM_FINDNEXTMARK, kinds, end - 1));
  return last == first ? first : 0;
}

// An id of 0 means that no such field was found, or that it was not looked for.
struct CaretRangeFields {
  uint16_t toc = 0, change = 0, comment = 0, footnote = 0;
};

// The range fields at the caret, each looked for only in a list that has entries.
uint32_t RangeFieldBits(const CEditorInstance* instance, CaretRangeFields* ids) {
  const int32_t caret = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
  auto list = [instance](int kind) -> const RangeFieldList* {
    const RangeFieldList* l = instance->range_fields[kind];
    return l != nullptr && l->count > 0 ? l : nullptr;
  };
  uint32_t bits = 0;
  if (const RangeFieldList* l = list(QDRF_TOCFIELD)) ids->toc = FindRangeFieldIdAtPos(*l, caret, 0);
  if (const RangeFieldList* l = list(QDRF_TRACKEDCHANGE)) ids->change = FindRangeFieldInSpan(*l, caret, 0, 0);
  if (const RangeFieldList* l = list(QDRF_COMMENT)) ids->comment = FindRangeFieldInSpan(*l, caret, 0, 0);
  if (const RangeFieldList* l = list(QDRF_FOOTNOTE)) ids->footnote = FindRangeFieldIdAtPos(*l, caret, 0);
  if (ids->toc != 0) bits |= QDCTX_TOC;
  if (ids->change != 0) bits |= QDCTX_TRACKEDCHANGE;
  if (ids->comment != 0) bits |= QDCTX_COMMENT;
  if (ids->footnote != 0) bits |= QDCTX_FOOTNOTE;
  return bits;
}

}  // namespace

uint16_t ContextWindowKind(HWND window, const CEditorInstance* instance) {
  // Tested before the control ids, so the top control window is 1 whatever its id is.
  if (window == instance->top_control_window) return 1;
  const int id = GetDlgCtrlID(window);
  if (id == kTextFrameObjectId) return 2;
  if (IsHeaderFooterWindow(window)) return 4;
  if (id == kControlIdFootnoteEditor) return 8;
  return 0;
}

uint32_t ClassifyPointForMenu(HWND window, CEditorInstance* instance, HDC dc, POINT client, bool test_selection,
                              ContextMenuRecord* record) {
  uint16_t field_id = 0;
  int32_t section = 0;
  uint32_t bits = 0;
  if (!InPageView(instance)) {
    bits = TextBits(window, instance, dc, client, test_selection, &field_id);
  } else {
    // A device context is borrowed just to read the resolution when the caller has none, and is
    // released before any return can be reached.
    HDC own = dc != nullptr ? nullptr : GetDC(window);
    const int dpi = GetEffectiveDpi(dc != nullptr ? dc : own, instance, LOGPIXELSY);
    if (own != nullptr) ReleaseDC(window, own);
    // The section geometry is in document twips, so the scroll position is added after the
    // conversion. At 96 dpi without scaling, 100 pixels are 1500 twips; scrolled by 3000, y is
    // 4500.
    const int32_t y = PixelsToTwips(client.y, dpi, instance->zoom) + instance->scroll_y;
    int32_t line = 0;
    SectionGeometry g{};
    ErrorCode error = kOk;
    // No section at this height means no context: the result is 0 and the record is not filled.
    if (GetSectionGeometryAtY(instance, y, &line, &g, &error) == nullptr) return 0;
    section = g.section_number;
    // The zones include their top and exclude their bottom, so a height falls into one at most.
    // With text_top at 1440, 1439 is in the header and 1440 in the text. A height in none of them
    // leaves the bits at 0, but the section number is still recorded.
    if (y >= g.page_top && y < g.text_top) {
      bits = g.header_window != nullptr ? QDCTX_HEADER | QDCTX_HEADERFOOTERZONE : QDCTX_NOHEADER | QDCTX_HEADERFOOTERZONE;
    } else if (y >= g.text_bottom && y < g.page_bottom) {
      bits = g.footer_window != nullptr ? QDCTX_FOOTER | QDCTX_HEADERFOOTERZONE : QDCTX_NOFOOTER | QDCTX_HEADERFOOTERZONE;
    } else if (y >= g.text_top && y < g.text_bottom) {
      bits = TextBits(window, instance, dc, client, test_selection, &field_id);
    }
  }
  int32_t mark = 0;
  if ((bits & (QDCTX_ONSELECTION | QDCTX_OUTSIDESELECTION)) != 0 && IsSelectionEditable(instance)) {
    mark = ProofingMarkOfSelection(window, instance);
    if (mark != 0) bits |= QDCTX_PROOFINGMARK;
  }
  CaretRangeFields ids;
  // Skipped for a point on the selection, where the four range field ids stay 0 and no range field
  // bits are set.
  if (bits & QDCTX_OUTSIDESELECTION) bits |= RangeFieldBits(instance, &ids);
  // The window and the point of the record are not touched here; they are the caller's to set.
  if (record != nullptr) {
    record->proofing_mark = mark;
    record->toc_id = ids.toc;
    record->change_id = ids.change;
    record->comment_id = ids.comment;
    record->footnote_id = ids.footnote;
    record->section = section;
    record->field_id = field_id;
    record->context_bits = bits;
    record->window_kind = ContextWindowKind(window, instance);
  }
  return bits;
}

}  // namespace qd
