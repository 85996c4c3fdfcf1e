// Merging a block with its successor: all room is made first, so a failure changes nothing.
#include <cstring>

#include "core/editor_instance.h"
#include "store/block_position_cache.h"
#include "store/block_split.h"
#include "layout/deferred_placement.h"
#include "store/block_tops.h"
#include "store/char_runs.h"
#include "store/paragraph_format_pool.h"
#include "store/section_entries.h"
#include "store/section_number_cache.h"
#include "store/store_errors.h"
#include "store/text_block.h"
#include "tables/cell_array.h"

namespace qd {
namespace {

namespace err = store_errors;

template <typename T>
bool ReserveFor(BlockArray<T>& array, uint32_t n) {
  return array.Reserve(n);
}

// The section entries of the joined block, built aside.
ErrorCode JoinedSections(const CTextBlock* a, const CTextBlock* b, GrowableArray<SectionEntry>* joined) {
  const uint16_t count = static_cast<uint16_t>(a->sections.count + b->sections.count - 1);
  joined->kind = kGrowableKindSections;
  if (joined->Resize(count) != kOk) return err::kMergeSections;
  const uint16_t length = a->length;
  for (uint16_t i = 0; i < a->sections.count; ++i) (*joined)[i] = a->sections[i];
  (*joined)[static_cast<uint16_t>(a->sections.count - 1)].end = static_cast<uint16_t>(b->sections[0].end + length);
  for (uint16_t i = 1; i < b->sections.count; ++i) {
    SectionEntry entry = b->sections[i];
    entry.start = static_cast<uint16_t>(entry.start + length);
    entry.end = static_cast<uint16_t>(entry.end + length);
    (*joined)[static_cast<uint16_t>(a->sections.count - 1 + i)] = entry;
  }
  return kOk;
}

ErrorCode JoinedMarks(const CTextBlock* a, const CTextBlock* b, GrowableArray<ProofingMark>* joined) {
  joined->kind = kGrowableKindProofing;
  const uint16_t count = static_cast<uint16_t>(a->proofing_marks.count + b->proofing_marks.count);
  if (count == 0) return kOk;
  if (joined->Resize(count) != kOk) return err::kMergeProofing;
  for (uint16_t i = 0; i < a->proofing_marks.count; ++i) (*joined)[i] = a->proofing_marks[i];
  for (uint16_t i = 0; i < b->proofing_marks.count; ++i) {
    ProofingMark mark = b->proofing_marks[i];
    mark.start = static_cast<uint16_t>(mark.start + a->length);
    mark.end = static_cast<uint16_t>(mark.end + a->length);
    (*joined)[static_cast<uint16_t>(a->proofing_marks.count + i)] = mark;
  }
  return kOk;
}

ErrorCode MakeRoom(CTextBlock* a, const CTextBlock* b) {
  if (!ReserveFor(a->text, a->length + b->length + 1u)) return err::kMergeText;
  if (!ReserveFor(a->lines, static_cast<uint32_t>(a->line_count + b->line_count))) return err::kMergeLines;
  if (!ReserveFor(a->runs, a->runs.size() + b->runs.size())) return err::kMergeRuns;
  if (!ReserveFor(a->paragraphs, a->paragraphs.size() + b->paragraphs.size() - 1)) return err::kMergeParagraphs;
  if (!ReserveFor(a->anchors, a->anchors.size() + b->anchors.size())) return err::kMergeAnchors;
  if (!ReserveFor(a->cells, a->cells.size() + b->cells.size())) return err::kMergeCells;
  if (!ReserveFor(a->elements, a->elements.size() + b->elements.size())) return err::kMergeCells;
  return kOk;
}

// A table that reaches A's closing empty line: B's lines continue it there. A table the layout
// cut short (the text did not fit) ends on an earlier paragraph; its last line is real, and
// B's text lies beyond the cut, so that table stays as it is.
bool LinesReachClosingLine(const CTextBlock* a) {
  return a->Line(static_cast<uint32_t>(a->line_count)).paragraph >= a->paragraph_count();
}

// Called once the paragraph entries are joined: whether A's lines reach its closing line is
// asked before.
void AppendLines(CTextBlock* a, const CTextBlock* b, bool continued) {
  if (!continued) return;
  const uint32_t length = a->length;
  const uint32_t last = static_cast<uint32_t>(a->line_count);  // A's last line, overwritten
  const int32_t overwritten_reference = a->Line(last).row_reference;
  const uint16_t kept_paragraph = last > 1 ? a->Line(last - 1).paragraph : static_cast<uint16_t>(a->paragraph_count() - 1);
  const int32_t top_shift = SettledTop(b) - SettledTop(a);
  a->lines.Truncate(last - 1);
  (void)a->lines.Append(b->lines.data(), b->lines.size());
  for (uint32_t i = last - 1; i < a->lines.size(); ++i) {
    LineEntry& line = a->lines[i];
    line.paragraph = static_cast<uint16_t>(line.paragraph + kept_paragraph);
    line.first_char = static_cast<uint16_t>(line.first_char + length);
    line.top += top_shift;
    if (line.row_reference == 0) {
      if (overwritten_reference != kRowReferencePrevious) line.row_reference = overwritten_reference;
    } else if (line.row_reference > 0) {
      line.row_reference += a->line_count - 1;
    }
  }
  a->line_count += b->line_count - 1;
}

}  // namespace

ErrorCode AppendTextBlock(CTextBlock* a, CTextBlock* b) {
  ErrorCode rc = MakeRoom(a, b);
  GrowableArray<SectionEntry> sections{};
  GrowableArray<ProofingMark> marks{};
  if (rc == kOk) rc = JoinedSections(a, b, &sections);
  if (rc == kOk) rc = JoinedMarks(a, b, &marks);
  if (rc != kOk) {
    sections.Free();
    marks.Free();
    return rc;
  }
  const uint16_t length = a->length;
  const bool continued = LinesReachClosingLine(a);
  // Nothing below can fail: the room is made.
  a->text.Truncate(length);
  (void)a->text.Append(b->text.data(), b->text.size());
  const uint32_t first_new_run = a->runs.size();
  (void)a->runs.Append(b->runs.data(), b->runs.size());
  for (uint32_t i = first_new_run; i < a->runs.size(); ++i) a->runs[i].start = static_cast<uint16_t>(a->runs[i].start + length);
  (void)ReleaseParagraphFormat(static_cast<uint16_t>(a->paragraphs.back().format_id));
  const uint32_t first_new_paragraph = a->paragraphs.size() - 1;
  a->paragraphs.Truncate(first_new_paragraph);
  (void)a->paragraphs.Append(b->paragraphs.data(), b->paragraphs.size());
  for (uint32_t i = first_new_paragraph; i < a->paragraphs.size(); ++i) {
    a->paragraphs[i].start = static_cast<uint16_t>(a->paragraphs[i].start + length);
    a->paragraphs[i].end = static_cast<uint16_t>(a->paragraphs[i].end + length);
  }
  AppendLines(a, b, continued);
  a->length = static_cast<uint16_t>(length + b->length);
  for (ObjectAnchor anchor : b->anchors) {
    anchor.position = static_cast<uint16_t>(anchor.position + length);
    (void)a->anchors.Insert(a->anchors.size(), anchor);
  }
  for (CellRecord cell : b->cells) {
    cell.first = static_cast<uint16_t>(cell.first + length);
    cell.last = static_cast<uint16_t>(cell.last + length);
    (void)a->cells.Insert(a->cells.size(), cell);
  }
  for (XmlElementEntry entry : b->elements) {
    entry.start = static_cast<uint16_t>(entry.start + length);
    entry.end = static_cast<uint16_t>(entry.end + length);
    (void)a->elements.Insert(a->elements.size(), entry);
  }
  if (!a->cells.empty()) (void)MergeTableParts(nullptr, a);
  (void)ReleaseSectionEntryRefs(b->sections[0]);
  a->sections.Free();
  a->sections = sections;
  a->proofing_marks.Free();
  a->proofing_marks = marks;
  MergeEqualRuns(a);
  return kOk;
}

ErrorCode MergeTextBlocks(CEditorInstance* instance, CTextBlock* block, CTextBlock* next) {
  if (block->next != next || next == nullptr) return err::kMergeNotNext;
  if (uint32_t{block->length} + next->length > kMaxBlockLength) return err::kMergeTooLong;
  const uint16_t length = block->length;
  const uint16_t cells = block->cell_count();
  const int32_t lines = block->line_count;
  const bool continued = LinesReachClosingLine(block);
  FinishPendingPlacement(instance);
  SettleAllBlockTops(instance);  // the lines of both are measured from one top
  BlockChangedForTail(instance, block);
  BlockChangedForTail(instance, next);
  const ErrorCode rc = AppendTextBlock(block, next);
  ForgetBlockPositions(instance);  // the first block may hold characters of both, even after a failure
  if (rc != kOk) return rc;
  BumpSectionLayoutEpoch(instance);  // the first block now holds the entries of both
  // Caret-like records are packed: their fields are changed whole, never through pointers.
  auto move = [&](auto& at) {
    if (at.block != next) return false;
    at.block = block;
    at.offset = static_cast<uint16_t>(at.offset + length);
    if (at.cell != 0) at.cell = static_cast<uint16_t>(at.cell + cells);
    return true;
  };
  // Behind a cut table the moved ends have no line of their own: the last one stands for them.
  const auto line_of = [&](int32_t line) { return continued ? line + lines - 1 : lines; };
  if (move(instance->caret)) instance->caret.line = line_of(instance->caret.line);
  (void)move(instance->anchor);
  if (move(instance->last_caret)) instance->last_caret.line = line_of(instance->last_caret.line);
  // The references of the merged block now belong to the first.
  return DeleteTextBlock(instance, next, false);
}

}  // namespace qd
