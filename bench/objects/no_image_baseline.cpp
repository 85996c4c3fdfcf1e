// Built when Qt 6 was not found: there is no baseline, and the report says so.
#include "objects/image_baseline.h"

namespace bench {

std::unique_ptr<ImageBaseline> MakeQtImageBaseline(int* /*argc*/, char** /*argv*/) { return nullptr; }

}  // namespace bench
