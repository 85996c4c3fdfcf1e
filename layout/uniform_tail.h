// The run of blocks at the document's end whose lines all have one height (in one
// single-column section without break rules, objects, tables or breaks), remembered from one
// typing burst to the next.
//
// Finding the run walks back from the last block over every line of it, which costs the
// whole end of the document; the deferred placement reads it on every burst. It is kept on
// the instance, and each block of the run carries the run's mark, so that a change of any of
// them cuts the run behind it at once: a pass laying the block out, a change of its length, a
// block inserted after it, deleted or merged. Blocks before the run change freely. A pass that lays
// blocks out to the last one finds the run on its way. Debug builds check every answer taken
// from the remembered run against a fresh scan.
#pragma once

#include <cstdint>

namespace qd {

struct CTextBlock;

// Each block of the run holds in tail_lines_before the count of lines (after each block's
// first) of the run's blocks before it, from an origin of the run's own; `lines` is that count
// at the document's end. A block of the run that changes cuts the run after it, and the counts
// of the blocks behind stay true.
struct UniformTail {
  CTextBlock* from;    // the run's first block; null: nothing remembered
  int64_t lines;       // the count at the end: a block's lines to the end are lines - its count
  uint32_t mark;       // what the run's blocks hold in tail_mark
  uint32_t last_mark;  // the last mark given out (each scan or pass takes a new one; never 0)
  int16_t height;      // every line's
  uint16_t reserved[3];
};
static_assert(sizeof(UniformTail) == 32, "keeps the instance's later groups 8-byte aligned");

// The run a pass follows as it lays blocks out in order; the pass that lays the last block
// out leaves it remembered, so that the first burst of typing after a layout finds it known.
struct UniformRunAhead {
  CTextBlock* from = nullptr;  // null: the block last laid out ends no run
  const CTextBlock* last = nullptr;
  int64_t lines = 0;
  uint32_t mark = 0;
  int16_t height = 0;
};

}  // namespace qd
