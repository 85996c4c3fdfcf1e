// Least form of the cell layout reads: no cells.
#include "tables/cell_layout.h"

namespace qd {

int GetCellLayoutInfo(const CTextBlock* /*block*/, int /*position*/, CellLayoutInfo* info) {
  *info = CellLayoutInfo{};
  return 0;
}

void MarkTableLine(uint32_t /*cell_flag*/, LineFormatRecord* /*record*/, TextBlockAccess* /*access*/,
                   const CellLayoutInfo* /*cell*/, CTextBlock* /*block*/, CEditorInstance* /*instance*/,
                   SectionGeometry* /*geometry*/) {}

}  // namespace qd
