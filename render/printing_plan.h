// The print plan: which pages a job prints in which order, from the page ranges, the copies,
// collation and the blank page that keeps each collated copy of a duplex job on fresh sheets.
//
// Pure: no device, no window. Blank pages are visited as page 0.
#pragma once

#include <cstdint>

namespace qd {

struct PageRange {
  uint32_t first;
  uint32_t last;
};

struct PrintPlan {
  PageRange ranges[10];  // the first range with first page 0 ends the list
  uint32_t copies;
  bool collate;
  bool duplex;
};

// The ranges in use (up to the first whose first page is 0).
int CountPageRanges(const PrintPlan& plan);
// With at least 2 copies, duplex and collation, an odd number of pages in all ranges.
bool PlanNeedsBlankPages(const PrintPlan& plan);

// Visits every page in print order as visit(page, prints): collated, one pass per copy with
// each page printed once and a blank page (0) between passes when needed; otherwise one pass
// with each page printed `copies` times in a row. A page's prints are one visit, so its
// device settings are changed once. Stops when visit answers false; answers whether it ran
// to the end.
template <typename Visit>
bool WalkPrintPlan(const PrintPlan& plan, Visit&& visit) {
  const int count = CountPageRanges(plan);
  const uint32_t copies = plan.copies == 0 ? 1 : plan.copies;
  const uint32_t passes = plan.collate ? copies : 1;
  const uint32_t prints = plan.collate ? 1 : copies;
  const bool blank = PlanNeedsBlankPages(plan);
  for (uint32_t pass = 0; pass < passes; ++pass) {
    for (int r = 0; r < count; ++r) {
      for (uint64_t page = plan.ranges[r].first; page <= plan.ranges[r].last; ++page) {
        if (!visit(static_cast<uint32_t>(page), prints)) return false;
      }
    }
    if (blank && pass + 1 < passes && !visit(0u, 1u)) return false;
  }
  return true;
}

}  // namespace qd
