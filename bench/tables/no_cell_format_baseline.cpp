// Built when Qt 6 was not found: there is no baseline, and the report says so.
#include "tables/cell_format_baseline.h"

namespace bench {

std::unique_ptr<CellFormatBaseline> MakeQtCellFormatBaseline(int* /*argc*/, char** /*argv*/) { return nullptr; }

}  // namespace bench
