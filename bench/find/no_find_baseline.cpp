// Built without Qt: no baseline, and the summary says the goal was not measured.
#include "find/find_baseline.h"

namespace bench {

std::unique_ptr<FindBaseline> MakeQtFindBaseline(int* /*argc*/, char** /*argv*/) { return nullptr; }

}  // namespace bench
