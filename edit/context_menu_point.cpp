#include "edit/context_menu_point.h"

#include "core/editor_instance.h"
#include "core/geometry_queries.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"

namespace qd {

uint32_t ClassifyPointForMenu(HWND window, CEditorInstance* instance, HDC dc, POINT client, bool test_selection,
                              void* /*record*/) {
  ErrorCode status = kOk;
  const int32_t position = GetCharPosAtPoint(window, dc, instance, client, false, nullptr, &status);
  if (position < 0) return 0;
  if (!test_selection || IsSelectionEmpty(instance)) return kPointOutsideSelection;
  SelectionRange range;
  (void)GetOrderedSelection(instance, &range, 0);
  const int32_t start = PositionInDocument(instance, range.block_a, range.offset_a);
  const int32_t end = PositionInDocument(instance, range.block_b, range.offset_b);
  return position >= start && position < end ? kPointOnSelection : kPointOutsideSelection;
}

}  // namespace qd
