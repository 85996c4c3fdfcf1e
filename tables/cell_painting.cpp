#include "tables/cell_painting.h"

namespace qd {

void PaintCellsOnLine(const LinePaintContext& /*context*/) {}

}  // namespace qd
