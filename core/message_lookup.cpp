// Lookups in the message tables: binary searches over sorted ranges.
#include <algorithm>

#include "core/message_tables.h"

namespace qd {
namespace {

// Needs ranges sorted by first and free of overlap. With 10-19 and 30-39, message 25 makes
// upper_bound stop at the second range; the step back gives 10-19, whose last is below 25, so the
// answer is null. A message below the first range, or an empty table, returns before the step
// back.
template <typename Range>
const Range* FindRange(const Range* ranges, size_t count, UINT message) {
  const Range* end = ranges + count;
  const Range* it = std::upper_bound(ranges, end, message, [](UINT m, const Range& r) { return m < r.first; });
  if (it == ranges) return nullptr;
  --it;
  return message <= it->last ? it : nullptr;
}

}  // namespace

MessageHandler FindMessageFamily(UINT message) {
  const FamilyRange* range = FindRange(kFamilyRanges, kFamilyRangeCount, message);
  return range ? range->handler : nullptr;
}

bool IsRetiredMessage(UINT message) {
  return std::binary_search(kRetiredMessages, kRetiredMessages + kRetiredMessageCount, message,
                            [](UINT a, UINT b) { return a < b; });
}

bool IsRoutedMessage(UINT message) { return FindRange(kRoutedRanges, kRoutedRangeCount, message) != nullptr; }

}  // namespace qd
