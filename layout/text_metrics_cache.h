// The process-wide cache of font text metrics on the information context: every line
// reads the metrics of the font it starts in, and a hit costs a small table probe instead
// of selecting the font and asking the context.
//
// Keyed by the font handle (a freed font gets a new handle) and the measuring context's
// signature, which holds everything of the context that scales metrics. A hit answers
// exactly what GetTextMetricsW gives with that font selected in such a context.
//
// Guarded by the component lock: layout runs inside dispatched messages only; lines broken
// ahead on worker threads read a copy (TextMetricsCopy).
#pragma once

#include <cstdint>
#include <memory>

#include "qdwin/gdi_text.h"
#include "qdwin/types.h"

namespace qd {

// True with *metrics when the cache holds the font's metrics in the context.
bool LookupTextMetrics(HFONT font, uint64_t context, TEXTMETRICW* metrics);
void StoreTextMetrics(HFONT font, uint64_t context, const TEXTMETRICW& metrics);
void ClearTextMetricsCache();

// A copy of the cache as it stands, for worker threads that measure ahead while the pass's
// thread goes on storing into the cache itself; Peek answers as LookupTextMetrics would
// have when the copy was made.
class TextMetricsCopy {
 public:
  TextMetricsCopy();
  ~TextMetricsCopy();
  TextMetricsCopy(const TextMetricsCopy&) = delete;
  TextMetricsCopy& operator=(const TextMetricsCopy&) = delete;
  bool Peek(HFONT font, uint64_t context, TEXTMETRICW* metrics) const;

 private:
  struct Held;
  std::unique_ptr<Held> slots_;
};

}  // namespace qd
