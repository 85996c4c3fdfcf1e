// Where a table's repeated header rows lie, and painting them above a continued row (see
// header_rows.h).
#include "tables/header_rows.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_measuring.h"
#include "layout/line_table.h"
#include "objects/object_anchor.h"
#include "objects/object_painting.h"
#include "objects/shifted_object_painting.h"
#include "render/clip_union.h"
#include "render/draw_clipping.h"
#include "render/line_painter.h"
#include "store/block_tops.h"
#include "store/text_block.h"
#include "tables/cell_format.h"
#include "tables/cell_navigation.h"
#include "tables/row_extent.h"
#include "tables/table_parts.h"
#include "tables/table_store.h"

namespace qd {
namespace {

// A cell whose format cannot be read counts as an ordinary cell.
bool IsHeaderCell(const CellRecord& cell) {
  CellFormat format{};
  return GetCellFormat(cell.format_id, &format) && (format.row_options & kRowHeader) != 0;
}

}  // namespace

// Looks from a body line back to the table's first row and on to its first row that is not a
// header. The outputs are written only on success.
bool FindRepeatedHeaderRow(const CEditorInstance* instance, const CTextBlock* block, int32_t line,
                           int32_t* header_top, int32_t* body_top, HeaderRowExtent* extent) {
  if (line < 1 || line > block->line_count || block->cells.empty()) return false;
  const CellRecord* cells = block->cells.data();
  const int inner = FindCellAtPos(block->Line(static_cast<uint32_t>(line)).first_char, cells, block->cell_count());
  if (inner == 0) return false;
  // Inside a nested table the cell around the line is not the one that counts; the row of the
  // outermost table decides.
  const int outer = FindOutermostCell(cells, inner);
  // A line of a header row is not continued below a header.
  if (IsHeaderCell(cells[outer - 1])) return false;
  auto* head_block = const_cast<CTextBlock*>(block);
  int16_t head_handle = cells[outer - 1].table_handle;
  // Block and handle start at the line's own part and are moved to the one that holds row 1, which
  // may lie in an earlier block.
  const int first = FindCellByRowColumn(&head_block, &head_handle, 1, 1);
  if (first == 0 || !IsHeaderCell(head_block->cells[static_cast<size_t>(first - 1)])) return false;
  const CellRecord& first_cell = head_block->cells[static_cast<size_t>(first - 1)];
  const int32_t head_line = LineHolding(head_block, first_cell.first - 1, head_block->line_count);
  if (head_line < 1) return false;
  const LineEntry& head = head_block->Line(static_cast<uint32_t>(head_line));
  const int32_t top = BlockTop(instance, head_block) + head.top;
  // Row 1 is already known to be a header, so the search begins at row 2. Each lookup gets fresh
  // copies of the head's block and handle because it moves them.
  for (int row = 2;; ++row) {
    CTextBlock* row_block = head_block;
    int16_t row_handle = head_handle;
    const int cell = FindCellByRowColumn(&row_block, &row_handle, row, 1);
    if (cell == 0) return false;  // every row repeats: no body below the header
    const CellRecord& row_cell = row_block->cells[static_cast<size_t>(cell - 1)];
    if (IsHeaderCell(row_cell)) continue;
    const int32_t body_line = LineHolding(row_block, row_cell.first - 1, row_block->line_count);
    if (body_line < 1) return false;
    const LineEntry& body = row_block->Line(static_cast<uint32_t>(body_line));
    // The room is a plain difference of two tops, which gives the header's height only if both
    // lines stand in the same column of the same page.
    if (body.page != head.page || body.column != head.column) return false;
    const int32_t bottom = BlockTop(instance, row_block) + body.top;
    if (bottom < top) return false;
    *header_top = top;
    *body_top = bottom;
    // Both offsets are 0-based within their own block; body_first is the first character after the
    // header.
    if (extent != nullptr) {
      *extent = HeaderRowExtent{head_block, row_block, static_cast<uint16_t>(first_cell.first - 1),
                                static_cast<uint16_t>(row_cell.first - 1)};
    }
    return true;
  }
}

namespace {

// The header rows' lines, each loaded and moved into the room above the continued line; the
// visitor gets the block, its access and the moved record, and answers false to stop.
template <typename Visit>
void ForEachHeaderLine(CEditorInstance* instance, CTextBlock* block, const LineFormatRecord& record,
                       TextBlockAccess* access, const HeaderRowExtent& extent, int32_t shift,
                       const SectionGeometry& geometry, Visit visit) {
  const auto index = static_cast<int32_t>(record.line_index);
  // The header rows may lie in earlier blocks than the line: each is read through its own
  // access, down to the first body row.
  auto* at = const_cast<CTextBlock*>(extent.header_block);
  for (bool first = true; at != nullptr; first = false, at = at->next) {
    // The block of the continued line is already open through the caller's access, so it is
    // neither locked nor unlocked here. The walk also ends with it, even if the body block was not
    // reached.
    const bool own = at == block;
    const bool last = at == extent.body_block || own;
    const int32_t from = first ? LineHolding(at, extent.header_first, at->line_count) : 1;
    int32_t to = at == extent.body_block ? LineHolding(at, extent.body_first, at->line_count) - 1 : at->line_count;
    // The continued line must not turn up among its own header lines.
    if (own) to = std::min(to, index - 1);
    TextBlockAccess locked{};
    if (!own && LockTextBlock(at, &locked, true) != kOk) break;
    TextBlockAccess* reading = own ? access : &locked;
    bool ok = true;
    for (int32_t line = std::max(from, 1); line <= to && ok; ++line) {
      LineFormatRecord header{};
      header.line_index = static_cast<uint32_t>(line);
      // The line number is all the record holds at this point; the rest comes from the load.
      LoadLineState(reading, &header, at, instance, nullptr);
      int32_t dx = 0;
      // A header formatted in another column is moved sideways into the column of the continued
      // line; otherwise dx stays 0.
      if (header.column != record.column) {
        dx = GetColumnShift(instance, at, header.line_start, header.column, record.column, nullptr);
        ShiftLineX(&header, dx, geometry);
      }
      header.page = record.page;
      header.page_shown = record.page_shown;
      header.column = record.column;
      // The vertical places all move by the same amount, so the line keeps its height and inner
      // distances.
      header.top += shift;
      header.text_top += shift;
      header.bottom += shift;
      header.paint_bottom += shift;
      header.flags &= ~kLineRepeatedHeaderRow;
      ok = visit(at, reading, header, own, dx);
    }
    // The block is unlocked before the loop can be left, also when the visitor stopped early.
    if (!own) UnlockTextBlock(at, &locked);
    if (!ok || last) break;
  }
}

// The objects anchored to the paragraphs of the header rows.
std::vector<uint16_t> HeaderRowObjects(const HeaderRowExtent& extent) {
  std::vector<uint16_t> ids;
  for (const CTextBlock* at = extent.header_block; at != nullptr; at = at->next) {
    const int from = at == extent.header_block ? extent.header_first : 0;
    // end is exclusive. A block that is header throughout uses length + 1, so an anchor at offset
    // length still counts.
    const int end = at == extent.body_block ? extent.body_first : at->length + 1;
    for (const ObjectAnchor& anchor : at->anchors) {
      const int offset = anchor.position - 1;
      if (anchor.kind == kAnchorToParagraph && offset >= from && offset < end) {
        ids.push_back(static_cast<uint16_t>(anchor.object_id));
      }
    }
    if (at == extent.body_block) break;
  }
  return ids;
}

// The line's objects placed as characters, painted in a view at the line's new place.
void PaintLineObjectsInView(CEditorInstance* instance, HDC dc, const CTextBlock* at, const TextBlockAccess* reading,
                            const LineFormatRecord& header, POINT offset) {
  if (at->anchors.empty() || reading->text == nullptr) return;
  for (int c = header.first_shown; c < header.end_of_shown; ++c) {
    // Character 1 marks an object's place in the text. c is 0-based and anchor positions are
    // 1-based, hence the c + 1 below.
    if (reading->text[c] != 1) continue;
    for (const ObjectAnchor& anchor : at->anchors) {
      if (anchor.kind == kAnchorAsCharacter && anchor.position == c + 1) {
        PaintShiftedObjectInView(instance, dc, static_cast<uint16_t>(anchor.object_id), offset);
      }
    }
  }
}

}  // namespace

// Walks the header lines twice: first to find the band they cover, then to measure and paint them.
// With the header's top at 100, the first body row at 140 and the continued line at 900, the shift
// is 760 and the header fills 860 to 900. False is answered only before anything has been drawn.
bool PaintRepeatedHeaderRow(HWND window, CEditorInstance* instance, HDC dc, HDC ic, const LineFormatRecord& record,
                            CTextBlock* block, TextBlockAccess* access, LayoutPass* pass, uint32_t target) {
  const auto index = static_cast<int32_t>(record.line_index);
  int32_t header_top = 0;
  int32_t body_top = 0;
  HeaderRowExtent extent{};
  if (!FindRepeatedHeaderRow(instance, block, index, &header_top, &body_top, &extent)) return false;
  // The header goes right above the line: its room is the distance from the header's top to
  // the first body row's.
  const int32_t shift = record.top - body_top;
  SectionGeometry geometry{};
  if (GetSectionGeometry(instance, block, record.line_start, 0, kGeometryHorizontal | kGeometryVertical, index,
                         record.column, &geometry) != kOk) {
    return false;
  }
  // The band across the header's lines as they come out here.
  int32_t left = INT32_MAX;
  // The bounds start inside out, so a walk that visits no line leaves them that way and the test
  // after it gives up.
  int32_t right = INT32_MIN;
  int32_t top = INT32_MAX;
  int32_t bottom = INT32_MIN;
  int32_t dx = 0;
  ForEachHeaderLine(instance, block, record, access, extent, shift, geometry,
                    [&](CTextBlock*, TextBlockAccess*, const LineFormatRecord& header, bool, int32_t moved) {
                      left = std::min(left, header.box_left);
                      right = std::max(right, header.box_right);
                      top = std::min(top, header.top);
                      bottom = std::max(bottom, header.bottom);
                      // The last visited line's sideways move is kept and serves for the objects
                      // anchored to paragraphs, while objects placed as characters use their own
                      // line's.
                      dx = moved;
                      return true;
                    });
  if (left >= right || top >= bottom) return false;
  const bool printing = target == kDrawPrinter;
  // For SVG output dc really carries a document handle, so it is unwrapped here, and MeasureLine
  // below gets null in its place.
  const OutputContext out = target == kDrawSvg ? OutputContext(reinterpret_cast<HSVGDOC>(dc)) : OutputContext(dc);
  const int32_t scroll = instance->scroll_y;
  // Erasing has to come before objects and text, or it would wipe them out again.
  if (target == kDrawScreen) EraseBand(window, dc, instance, left, right, top, bottom);
  // The printer's clip area must take in the band before anything is painted there; layout y
  // becomes output y by subtracting the scroll position.
  if (printing) (void)UnionClipRect(dc, RECT{left, top - scroll, right, bottom - scroll});
  // The whole word is saved so that a continuation bit that was already set survives. There is no
  // return between here and the restore, and a new one would leave the bit set for later work.
  const uint32_t requests = instance->layout_request_bits;
  instance->layout_request_bits |= kRequestRowContinues;
  const std::vector<uint16_t> objects = HeaderRowObjects(extent);
  const ObjectPage page{out, target, pass != nullptr ? pass->marker_target : nullptr,
                        pass != nullptr ? pass->export_flags : 0u, 0, POINT{}};
  const ObjectPage* on_page = target == kDrawScreen ? nullptr : &page;
  const POINT offset{dx, shift};
  // Objects are painted in two rounds, this one under the text and the one after the walk over it.
  if (!objects.empty()) PaintShiftedObjects(instance, dc, on_page, objects, true, offset);
  ForEachHeaderLine(instance, block, record, access, extent, shift, geometry,
                    [&](CTextBlock* at, TextBlockAccess* reading, LineFormatRecord& header, bool own, int32_t moved) {
                      // A block locked by the walk comes with a fresh access, whose position
                      // buffer must hold the line's shown characters before it is measured. The
                      // caller's own access is used as it is.
                      const bool ok = (own || GrowPositionBuffer(reading, ShownCount(header)) == kOk) &&
                                      MeasureLine(target == kDrawSvg ? nullptr : dc, ic, &header, instance, at,
                                                  reading) == kOk;
                      // A line that cannot be measured ends the walk, but what is already painted
                      // stays and the function still answers true.
                      if (!ok) return false;
                      PaintLineAt(window, dc, ic, header, reading, instance, at, target, &geometry);
                      // On the screen the objects need the line's offset handed to them, whereas
                      // PaintLineObjects works from the moved record.
                      if (target == kDrawScreen) {
                        PaintLineObjectsInView(instance, dc, at, reading, header, POINT{moved, shift});
                      } else {
                        PaintLineObjects(dc, header, instance, at, reading, pass, target);
                      }
                      return true;
                    });
  if (!objects.empty()) PaintShiftedObjects(instance, dc, on_page, objects, false, offset);
  // The lines that go on below leave the header's band as it is.
  if (printing) (void)Draw_ExcludeClipRect(out, nullptr, left, top - scroll, right, bottom - scroll, target);
  instance->layout_request_bits = requests;
  return true;
}

}  // namespace qd
