// Built when Qt 6 was not found: there is no baseline, and the report says so.
#include "fields/anchor_baseline.h"

namespace bench {

std::unique_ptr<AnchorBaseline> MakeQtAnchorBaseline(int* /*argc*/, char** /*argv*/) { return nullptr; }

}  // namespace bench
