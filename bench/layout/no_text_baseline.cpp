// Built when Qt 6 was not found: there is no baseline, and the report says so.
#include "layout/text_baseline.h"

namespace bench {

std::unique_ptr<TextBaseline> MakeQtBaseline(int* /*argc*/, char** /*argv*/) { return nullptr; }

}  // namespace bench
