#include "edit/context_menu_point.h"

#include "core/editor_instance.h"
#include "core/geometry_queries.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "edit/selection_ends.h"
#include "fields/field_lookup.h"
#include "format/section_geometry.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/table_queries.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr int kControlIdTextFrame = 0x8007;
constexpr int kControlIdFirstHeaderFooter = 0x800A;
constexpr int kControlIdLastHeaderFooter = 0x800F;
constexpr int kControlIdFootnoteEditor = 0x8019;

bool InPageView(const CEditorInstance* instance) { return (instance->view_mode & kViewPage) != 0; }

// The text field bits of the field under a document position.
uint32_t FieldBits(const CEditorInstance* instance, int32_t position, uint16_t* field_id) {
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  if (block == nullptr) return 0;
  uint8_t flags = 0, extra = 0, type = 0;
  const uint16_t id = GetFieldAtPos(block, offset, &flags, &extra, &type);
  if (id == 0) return 0;
  *field_id = id;
  if (type >= 14 && type <= 17) return QDCTX_FORMFIELD;
  if (type == 3 || type == 9) return QDCTX_PAGENUMBERFIELD;
  return QDCTX_FIELD;
}

// Steps 2 of the classification: the text under the point.
uint32_t TextBits(HWND window, CEditorInstance* instance, HDC dc, POINT client, bool test_selection,
                  uint16_t* field_id) {
  ErrorCode status = kOk;
  const int32_t position = GetCharPosAtPoint(window, dc, instance, client, false, nullptr, &status);
  if (position < 0) return 0;
  uint32_t bits = FieldBits(instance, position, field_id);
  if (IsSelectionEmpty(instance)) {
    bits |= QDCTX_OUTSIDESELECTION;
  } else if (!test_selection) {
    bits |= QDCTX_ONSELECTION;
  } else {
    SelectionRange range;
    (void)GetOrderedSelection(instance, &range, 0);
    const int32_t start = PositionInDocument(instance, range.block_a, range.offset_a);
    const int32_t end = PositionInDocument(instance, range.block_b, range.offset_b);
    bits |= position >= start && position < end ? QDCTX_ONSELECTION : QDCTX_OUTSIDESELECTION;
  }
  SelectionRange cells;
  uint32_t table = 0;
  if (GetSelectionTableCells(instance, &cells, &table)) bits |= QDCTX_TABLECELLS;
  return bits;
}

}  // namespace

uint16_t ContextWindowKind(HWND window, const CEditorInstance* instance) {
  if (window == instance->top_control_window) return 1;
  const int id = GetDlgCtrlID(window);
  if (id == kControlIdTextFrame) return 2;
  if (id >= kControlIdFirstHeaderFooter && id <= kControlIdLastHeaderFooter) return 4;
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
    HDC own = dc != nullptr ? nullptr : GetDC(window);
    const int dpi = GetEffectiveDpi(dc != nullptr ? dc : own, instance, LOGPIXELSY);
    if (own != nullptr) ReleaseDC(window, own);
    const int32_t y = PixelsToTwips(client.y, dpi, instance->zoom) + instance->scroll_y;
    int32_t line = 0;
    SectionGeometry g{};
    ErrorCode error = kOk;
    if (GetSectionGeometryAtY(instance, y, &line, &g, &error) == nullptr) return 0;
    section = g.section_number;
    if (y >= g.page_top && y < g.text_top) {
      bits = g.header_window != nullptr ? QDCTX_HEADER | QDCTX_HEADERFOOTERZONE : QDCTX_NOHEADER | QDCTX_HEADERFOOTERZONE;
    } else if (y >= g.text_bottom && y < g.page_bottom) {
      bits = g.footer_window != nullptr ? QDCTX_FOOTER | QDCTX_HEADERFOOTERZONE : QDCTX_NOFOOTER | QDCTX_HEADERFOOTERZONE;
    } else if (y >= g.text_top && y < g.text_bottom) {
      bits = TextBits(window, instance, dc, client, test_selection, &field_id);
    }
  }
  if (record != nullptr) {
    record->section = section;
    record->field_id = field_id;
    record->context_bits = bits;
    record->window_kind = ContextWindowKind(window, instance);
  }
  return bits;
}

}  // namespace qd
