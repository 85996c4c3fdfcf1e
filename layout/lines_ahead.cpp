// Lines broken ahead on worker threads (see lines_ahead.h).
//
// What the workers read while the pass goes on: the blocks' text, runs, paragraphs and
// sections (a pass writes none of them), the paragraph format pool and the font table
// (likewise), and copies of the two measuring caches, which the pass does write. They never
// read a line table; which blocks qualify is settled before they start.
#include "layout/lines_ahead.h"

#include <chrono>
#include <thread>

#include "core/editor_instance.h"
#include "layout/hyphenation.h"
#include "layout/layout_pass.h"
#include "layout/line_breaking.h"
#include "layout/line_entry.h"
#include "layout/line_loop.h"
#include "store/font_table.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {

namespace {

// Below this much text a pass is over before the copies of the caches are made.
constexpr int64_t kLeastCharacters = 16384;

// Counted on the passes' thread only, under the component lock.
uint64_t g_lines_taken = 0;

bool SameBox(const SectionGeometry& a, const SectionGeometry& b) {
  return a.band_left == b.band_left && a.band_right == b.band_right && a.column_left == b.column_left &&
         a.column_right == b.column_right && a.flag_0x400 == b.flag_0x400;
}

bool CanBreakAhead(const CTextBlock* block) {
  return block->lines.size() >= 2 && block->line_count >= 1 && block->text.data() != nullptr &&
         block->runs.size() >= 1 && block->paragraphs.size() >= 1 && block->cell_count() == 0;
}

}  // namespace

LinesAhead::LinesAhead(CEditorInstance* instance, CTextBlock* first, CTextBlock* last) : instance_(instance) {
  if (first == nullptr || first == last || ParallelWidth() < 2) return;
  // The host's hyphenation callback may be asked for any line: such passes break alone.
  if (instance->hyphenation_callback && (instance->style_options & kStyleAutoHyphenation)) return;
  int64_t characters = 0;
  for (CTextBlock* block = first; block != nullptr; block = block->next) {
    blocks_.push_back(Block{block, block->line_count, {}, {}, false});
    characters += block->length;
    if (block == last) break;
  }
  if (blocks_.size() < 2 || characters < kLeastCharacters) {
    blocks_.clear();
    return;
  }
  states_ = std::make_unique<std::atomic<uint8_t>[]>(blocks_.size());
  const CFontTable* fonts = ProcessFontTable();
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Block& entry = blocks_[i];
    const bool ahead = fonts != nullptr && CanBreakAhead(entry.block);
    if (ahead) {
      entry.run_fonts.resize(entry.block->run_count());
      for (uint16_t r = 0; r < entry.block->run_count(); ++r) {
        entry.run_fonts[r] = fonts->GetFontHandle(entry.block->runs[r].font_id);
      }
    }
    states_[i].store(ahead ? kFree : kPassOwn, std::memory_order_relaxed);
  }
}

LinesAhead::~LinesAhead() {
  // The workers leave before the blocks and the copies go.
  if (job_) job_->Finish();
}

void LinesAhead::Start(const SectionGeometry& geometry, uint64_t signature) {
  started_ = true;
  geometry_ = geometry;
  signature_ = signature;
  words_ = std::make_unique<WordWidthCopy>();
  metrics_ = std::make_unique<TextMetricsCopy>();
  job_ = std::make_unique<BackgroundJob>(
      blocks_.size(), [](void* context, size_t index) { static_cast<LinesAhead*>(context)->BreakBlock(index); },
      this);
  if (!job_->started()) {
    // Another job holds the workers (a pass inside a pass): this pass breaks alone.
    job_.reset();
    blocks_.clear();
  }
}

// A worker's piece: the block's lines as the pass breaks them from its first line on, while
// the copies answer and the breaks need neither cells nor flow rectangles.
void LinesAhead::BreakBlock(size_t index) {
  uint8_t expected = kFree;
  if (!states_[index].compare_exchange_strong(expected, kBreaking, std::memory_order_acq_rel)) return;
  Block& out = blocks_[index];
  CTextBlock* block = out.block;
  TextBlockAccess access{};
  access.text = block->text.data();
  access.text_length = block->length;
  access.paragraphs = block->paragraphs.data();
  access.paragraph_count = block->paragraph_count();
  LineFormatRecord record{};
  record.line_index = 1;
  record.row_reference = kRowReferencePrevious;
  const uint16_t run = FindRunAtPos(block->runs.data(), 1, block->run_count(), 1);
  record.first_run = run == 0 ? 1 : run;
  bool previous_keeps = false;
  AheadFormatMemo formats{};
  const AheadCaches caches{words_.get(), metrics_.get(), out.run_fonts.data()};
  out.lines.reserve(static_cast<size_t>(out.line_count) + 1);
  for (;;) {
    record.paragraph = FindParagraphAtPosInBlock(block, record.line_start);
    record.first_char = static_cast<uint16_t>(record.line_start);
    record.flags = 0;
    record.top = 0;
    Line line{};
    line.keep_range_end = record.keep_range_end;
    line.previous_keeps_with_next = previous_keeps;
    if (!BreakLineAhead(caches, signature_, &record, instance_, block, &access, &geometry_, previous_keeps,
                        &formats, &line.end_mark_width)) {
      break;
    }
    line.record = record;
    out.lines.push_back(line);
    const int32_t next_start = FollowingLineStart(record, access.text, access.text_length);
    if (TextEndsAfter(record, access.text, access.text_length, next_start)) break;
    previous_keeps = (record.flags & kLineKeepWithNext) != 0;
    ++record.line_index;
    record.first_run = record.last_run;
    record.line_start = next_start;
  }
  states_[index].store(kDone, std::memory_order_release);
}

// A worker began the block before the pass came to it, so it will most likely finish it
// before the pass could break it again; the pass waits for it, for at most kMostWaiting over
// the whole pass (a worker the machine has put aside is not waited for again and again).
bool LinesAhead::WaitForBlock(size_t index) {
  if (waited_ >= kMostWaiting) return false;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (states_[index].load(std::memory_order_acquire) == kDone) break;
    const auto now = std::chrono::steady_clock::now();
    if (waited_ + (now - start) >= kMostWaiting) {
      waited_ = kMostWaiting;
      return false;
    }
    std::this_thread::yield();
  }
  waited_ += std::chrono::steady_clock::now() - start;
  return true;
}

// The block's entry once the pass has come to it; null when it breaks the block itself.
const LinesAhead::Block* LinesAhead::Reach(CTextBlock* block) {
  // The pass walks its blocks in order; one walked again (keep rules) is found behind.
  if (cursor_ >= blocks_.size() || blocks_[cursor_].block != block) {
    size_t found = cursor_ < blocks_.size() ? cursor_ : 0;
    while (found < blocks_.size() && blocks_[found].block != block) ++found;
    if (found == blocks_.size()) {
      found = 0;
      while (found < blocks_.size() && blocks_[found].block != block) ++found;
      if (found == blocks_.size()) return nullptr;
    }
    cursor_ = found;
  }
  Block& entry = blocks_[cursor_];
  if (entry.usable) return &entry;
  uint8_t expected = kFree;
  if (states_[cursor_].compare_exchange_strong(expected, kPassOwn, std::memory_order_acq_rel)) {
    return nullptr;  // not begun: now the pass's own
  }
  if (expected == kBreaking && !WaitForBlock(cursor_)) return nullptr;
  if (states_[cursor_].load(std::memory_order_acquire) != kDone) return nullptr;  // not for ahead
  entry.usable = true;
  return &entry;
}

const LinesAhead::Line* LinesAhead::Take(CTextBlock* block, const TextBlockAccess* access, const SectionGeometry& geometry,
                      uint64_t signature, const CellLayoutInfo* cell, LineFormatRecord* record) {
  if (blocks_.empty() || cell != nullptr || access->flow_rects != nullptr || access->flow_rect_count != 0) {
    return nullptr;
  }
  if (!started_) Start(geometry, signature);
  const Block* entry = Reach(block);
  if (entry == nullptr) return nullptr;
  const std::vector<Line>& lines = entry->lines;
  if (record->line_index < 1 || record->line_index > lines.size()) return nullptr;
  const Line& line = lines[record->line_index - 1];
  const LineFormatRecord& a = line.record;
  if (a.line_start != record->line_start || a.paragraph != record->paragraph || record->flags != 0 ||
      line.keep_range_end != record->keep_range_end || signature != signature_ || !SameBox(geometry, geometry_)) {
    return nullptr;
  }
  if (RunAtOffset(block->runs.data(), block->run_count(), record->first_run, record->line_start) != a.first_run) {
    return nullptr;
  }
  if (PreviousLineKeepsWithNext(*block, record->line_index) != line.previous_keeps_with_next) return nullptr;
  // What line breaking writes; the vertical values were found at top 0.
  LineFormatRecord& r = *record;
  r.first_run = a.first_run;
  r.last_run = a.last_run;
  r.box_left = a.box_left;
  r.box_right = a.box_right;
  r.cell_text_left = a.cell_text_left;
  r.cell_text_right = a.cell_text_right;
  r.text_area_left = a.text_area_left;
  r.text_area_right = a.text_area_right;
  r.indent_start = a.indent_start;
  r.text_start = a.text_start;
  r.unaligned_text_start = a.unaligned_text_start;
  r.text_width = a.text_width;
  r.alignment_and_hidden = a.alignment_and_hidden;
  r.first_shown = a.first_shown;
  r.end_of_shown = a.end_of_shown;
  r.line_end = a.line_end;
  r.used_tab_stops = a.used_tab_stops;
  r.measured_width = a.measured_width;
  r.keep_range_end = a.keep_range_end;
  r.flags = a.flags;
  r.text_height = a.text_height;
  r.ascent = a.ascent;
  r.text_top = r.top + a.text_top;
  r.bottom = r.top + a.bottom;
  r.paint_bottom = r.bottom;
  ++g_lines_taken;
  return &line;
}

uint64_t LinesTakenAheadForTesting() { return g_lines_taken; }

const LinesAhead::Line* TakeLineBrokenAhead(LayoutPass* pass, CEditorInstance* /*instance*/, CTextBlock* block,
                                            const TextBlockAccess* access, const SectionGeometry& geometry,
                                            uint64_t signature, const CellLayoutInfo* cell, LineFormatRecord* record) {
  return pass->lines_ahead != nullptr ? pass->lines_ahead->Take(block, access, geometry, signature, cell, record)
                                      : nullptr;
}

}  // namespace qd
