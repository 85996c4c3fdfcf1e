// Counting the ranges of a print plan (see printing_plan.h).
#include "render/printing_plan.h"

namespace qd {

int CountPageRanges(const PrintPlan& plan) {
  // The bound is tested first, so ten used ranges do not read past the array.
  int count = 0;
  while (count < 10 && plan.ranges[count].first != 0) ++count;
  return count;
}

bool PlanNeedsBlankPages(const PrintPlan& plan) {
  if (plan.copies < 2 || !plan.duplex || !plan.collate) return false;
  uint64_t pages = 0;
  const int count = CountPageRanges(plan);
  for (int r = 0; r < count; ++r) {
    // Widening first keeps 1 to 0xFFFFFFFF from wrapping; a reversed range adds nothing.
    if (plan.ranges[r].last >= plan.ranges[r].first) pages += uint64_t(plan.ranges[r].last) - plan.ranges[r].first + 1;
  }
  return (pages & 1) != 0;
}

}  // namespace qd
