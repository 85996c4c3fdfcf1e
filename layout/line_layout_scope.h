// What stays fixed while a block's lines are laid out: the paragraph formats of the pool
// and the mapping of the formatting context. While a LineLayoutScope lives, line breaking
// remembers the paragraph format it read last and the signature of the context it measured
// on last, instead of asking the pool and the context again for every line.
//
// Scopes nest (a nested window lays out inside its host's pass); what is remembered is
// forgotten when the outermost one ends. Guarded by the component lock: layout runs inside
// dispatched messages only.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct ParagraphFormat;

class LineLayoutScope {
 public:
  LineLayoutScope();
  ~LineLayoutScope();
  LineLayoutScope(const LineLayoutScope&) = delete;
  LineLayoutScope& operator=(const LineLayoutScope&) = delete;
};

// The format of the paragraph format id as GetParagraphFormat gives it over the defaults.
void ReadParagraphFormatOfId(uint16_t id, ParagraphFormat* format);
// MeasureContextSignature(ic), remembered inside a scope.
uint64_t LineLayoutSignature(HDC ic);

}  // namespace qd
