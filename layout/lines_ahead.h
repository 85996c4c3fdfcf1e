// Lines broken ahead: a pass that lays out many blocks from their first line has worker
// threads break the blocks' lines (from copies of the word width and metrics caches, see
// BreakLineAhead) while the pass itself goes on from the first block. When the pass comes to
// a block, it takes that block's breaks if a worker has finished it, and breaks the block
// itself if no worker began it (it waits a little for one a worker is on). It takes a line's
// break only when everything that break reads is what it was ahead: the line's start,
// paragraph, first run, carried keep range, the box of its geometry, the context signature
// and the line before's keep-with-next. Every other line is broken on the pass's thread, so
// the lines are exactly those of a pass without threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/worker_pool.h"
#include "format/section_geometry.h"
#include "layout/line_format_record.h"
#include "layout/text_measuring.h"
#include "layout/text_metrics_cache.h"
#include "layout/word_width_cache.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct CellLayoutInfo;
struct LayoutPass;
struct TextBlockAccess;

class LinesAhead {
 public:
  struct Line {
    LineFormatRecord record;  // as broken ahead, at top 0
    uint16_t keep_range_end;  // the carried keep range it was broken with
    bool previous_keeps_with_next;
    int32_t end_mark_width;   // as measured outside cells; -1 not found ahead
  };
  // kFree until a worker or the pass claims the block; a worker's block becomes kDone.
  enum State : uint8_t { kFree, kBreaking, kDone, kPassOwn };
  struct Block {
    CTextBlock* block;
    int32_t line_count;       // lines before the pass (room to reserve)
    std::vector<Line> lines;  // from the block's first line on, as far as the caches answered
    std::vector<HFONT> run_fonts;  // each run's font handle, found before the workers start
    bool usable;              // the pass found it done (the pass's thread only)
  };

  // For a pass over first..last (null: to the end). Nothing is broken unless the work can be
  // spread over other threads and the pass has enough text for it to pay.
  LinesAhead(CEditorInstance* instance, CTextBlock* first, CTextBlock* last);
  ~LinesAhead();
  LinesAhead(const LinesAhead&) = delete;
  LinesAhead& operator=(const LinesAhead&) = delete;
  bool armed() const { return !blocks_.empty(); }

  // The pass's first break of the record's line taken from ahead (the line taken); null
  // when it must break the line itself. The first call sends the workers off in the line's
  // geometry.
  const Line* Take(CTextBlock* block, const TextBlockAccess* access, const SectionGeometry& geometry, uint64_t signature,
            const CellLayoutInfo* cell, LineFormatRecord* record);

 private:
  void Start(const SectionGeometry& geometry, uint64_t signature);
  void BreakBlock(size_t index);
  const Block* Reach(CTextBlock* block);
  bool WaitForBlock(size_t index);

  static constexpr std::chrono::steady_clock::duration kMostWaiting = std::chrono::milliseconds(5);

  CEditorInstance* instance_;
  std::vector<Block> blocks_;
  std::unique_ptr<std::atomic<uint8_t>[]> states_;
  size_t cursor_ = 0;
  bool started_ = false;
  SectionGeometry geometry_{};
  uint64_t signature_ = 0;
  std::unique_ptr<WordWidthCopy> words_;
  std::unique_ptr<TextMetricsCopy> metrics_;
  std::unique_ptr<BackgroundJob> job_;
  std::chrono::steady_clock::duration waited_{};
};

// How many lines passes on this process took from ahead so far (tests).
uint64_t LinesTakenAheadForTesting();

// FormatLine's road to the pass's lines broken ahead (none when the pass has none).
const LinesAhead::Line* TakeLineBrokenAhead(LayoutPass* pass, CEditorInstance* instance, CTextBlock* block,
                                            const TextBlockAccess* access, const SectionGeometry& geometry,
                                            uint64_t signature, const CellLayoutInfo* cell,
                                            LineFormatRecord* record);

}  // namespace qd
