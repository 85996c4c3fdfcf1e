// The new layout after a structure change, and the host's say before one.
#include "core/editor_instance.h"
#include "core/notifications.h"
#include "edit/edit_positions.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "tables/formula_links.h"
#include "tables/table_queries.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourExtentsChanged = 0x400;  // the cached character extents are measured again

}  // namespace

int RelayoutTable(HWND window, CEditorInstance* instance, CTextBlock* block, int16_t handle,
                  const TableReferenceChange* change, int formula_mode) {
  return RelayoutTableRows(window, instance, block, handle, change, formula_mode, -1, -1);
}

int RelayoutTableRows(HWND window, CEditorInstance* instance, CTextBlock* block, int16_t handle,
                      const TableReferenceChange* change, int formula_mode, int from, int to) {
  SelectionRange range{};
  if (block == nullptr || !GetTableRange(block, handle, &range)) return 0;
  // Mode 2 rebuilds the formula links in any case, mode 1 only when the style bit for formula
  // cells is set, and mode 0 leaves them alone.
  if (formula_mode == 2 || (formula_mode == 1 && (instance->style_options & kStyleHasFormulaCells) != 0)) {
    RebuildFormulaLinks(instance, &range, true, change);
  }
  int32_t positions[2] = {PositionInDocument(instance, range.block_a, range.offset_a),
                          PositionInDocument(instance, range.block_b, range.offset_b)};
  // The offsets from and to count in the block passed in, which need not hold the table's first
  // part; the -1 pair from RelayoutTable keeps the whole table's range.
  if (from >= 0 && to >= from) {
    // Only the changed rows are laid out again; the layout moves the rows after them.
    positions[0] = PositionInDocument(instance, block, from);
    positions[1] = PositionInDocument(instance, block, to);
  }
  // The range handed to layout begins one position before the table or rows, so 57 becomes 56; at
  // 0 nothing lies before.
  if (positions[0] > 0) --positions[0];
  instance->behaviour_options |= kBehaviourExtentsChanged;
  (void)InvalidateRect(window, nullptr, FALSE);
  (void)ReformatAndDisplay(window, nullptr, positions, instance, kReformatRange);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return 1;
}

// The host is asked only while track_changes is non-zero, and then only an answer of 0 refuses the
// change.
bool HostAllowsTableChange(HWND window, const CEditorInstance* instance) {
  if (instance->track_changes == 0) return true;
  return SendNotification(window, QDN_QUERYTABLECHANGE, 0, 0) != 0;
}

}  // namespace qd
