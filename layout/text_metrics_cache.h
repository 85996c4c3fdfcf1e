// The process-wide cache of font text metrics on the information context: every line
// reads the metrics of the font it starts in, and a hit costs a small table probe instead
// of selecting the font and asking the context.
//
// Keyed by the font handle (a freed font gets a new handle) and the measuring context's
// signature, which holds everything of the context that scales metrics. A hit answers
// exactly what GetTextMetricsW gives with that font selected in such a context.
//
// Guarded by the component lock: layout runs inside dispatched messages only.
#pragma once

#include <cstdint>

#include "qdwin/gdi_text.h"
#include "qdwin/types.h"

namespace qd {

// True with *metrics when the cache holds the font's metrics in the context.
bool LookupTextMetrics(HFONT font, uint64_t context, TEXTMETRICW* metrics);
void StoreTextMetrics(HFONT font, uint64_t context, const TEXTMETRICW& metrics);
void ClearTextMetricsCache();

}  // namespace qd
