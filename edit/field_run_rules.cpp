#include "edit/field_run_rules.h"

#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint8_t kCheckBoxField = 14;

// The 1-based index of the non-empty run holding the 1-based position, 0 for none.
uint16_t RunHolding(const CTextBlock* block, int position) {
  for (uint16_t i = 1; i <= block->run_count(); ++i) {
    const CharRun& run = block->Run(i);
    if (run.length > 0 && run.start <= position && position < run.start + run.length) return i;
  }
  return 0;
}

// An empty run at the 0-based offset that is a field of its own (no neighbour shares its id)
// and keeps its place.
bool IsLoneKeptFieldRunAt(const CTextBlock* block, int offset) {
  for (uint16_t i = 1; i <= block->run_count(); ++i) {
    const CharRun& run = block->Run(i);
    if (run.length != 0 || run.start != offset + 1 || run.field_id == 0) continue;
    const bool shared = (i > 1 && block->Run(i - 1).field_id == run.field_id) ||
                        (i < block->run_count() && block->Run(i + 1).field_id == run.field_id);
    if (!shared && (run.field_flags & (kFieldFlagKeepsPlace | kFieldFlagNotDeletable)) != 0) return true;
  }
  return false;
}

bool IsNotDeletable(const CTextBlock* block, uint16_t run) {
  return run != 0 && block->Run(run).field_id != 0 && (block->Run(run).field_flags & kFieldFlagNotDeletable) != 0;
}

}  // namespace

bool FieldRunsAllowBackward(const CTextBlock* block, int offset) {
  if (IsLoneKeptFieldRunAt(block, offset)) return false;
  const uint16_t before = RunHolding(block, offset);
  if (IsNotDeletable(block, before)) return false;
  // A check box's character that the box keeps.
  if (before != 0) {
    const CharRun& run = block->Run(before);
    if (run.field_type == kCheckBoxField && (run.field_flags & kFieldFlagKeepsPlace) && run.start == offset) return false;
  }
  return true;
}

bool FieldRunsAllowForward(const CTextBlock* block, int offset) {
  if (IsLoneKeptFieldRunAt(block, offset)) return false;
  return !IsNotDeletable(block, RunHolding(block, offset + 1));
}

}  // namespace qd
