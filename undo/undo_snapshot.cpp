#include "undo/undo_snapshot.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/window_dc.h"
#include "edit/deleting.h"
#include "edit/selection_ends.h"
#include "edit/selection_records.h"
#include "io/native_image_buffer.h"
#include "io/native_insertion.h"
#include "io/selection_image.h"
#include "layout/twips_mapping.h"
#include "qdwin/kernel.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/table_queries.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

constexpr uint16_t kSnapshotFormat = 10;
constexpr uint32_t kSnapshotOptions = 0x8B84;
constexpr uint32_t kRangeOptions = 0x8380;
constexpr uint32_t kRestoreOptions = 0x811889;
constexpr uint32_t kResolveStyles = 0x100000;
constexpr uint32_t kRestoreDeleteOptions = 0x400020 | delete_flags::kPutBackAtOnce;

// Selects caret .. anchor by document position, without cell marks and without a pass.
void SelectPositions(CEditorInstance* instance, int32_t caret, int32_t anchor) {
  SelectionRange range{};
  range.block_a = FindBlockAtPos(instance, caret, &range.offset_a);
  range.block_b = FindBlockAtPos(instance, anchor, &range.offset_b);
  (void)RestoreSelection(instance, &range);
}

// The image of the selection, its block cut to the bytes in use (a snapshot is kept long).
ErrorCode SelectionImage(CEditorInstance* instance, uint32_t options, HGLOBAL* out) {
  NativeImage image;
  const ErrorCode rc = GetSelectionAsNative(instance, kSnapshotFormat, options, &image);
  if (rc != kOk) return rc;
  if (GlobalSize(image.handle) != image.size) {
    HGLOBAL exact = GlobalReAlloc(image.handle, image.size, GMEM_MOVEABLE);
    if (exact == nullptr) {
      FreeNativeImage(&image);
      return undo_error::kNoMemory;
    }
    image.handle = exact;
  }
  *out = image.handle;
  return kOk;
}

}  // namespace

ErrorCode GetRangeAsNative(CEditorInstance* instance, int32_t caret, int32_t anchor, uint32_t options,
                           HGLOBAL* image) {
  *image = nullptr;
  SelectionRange saved{};
  SaveSelection(instance, &saved);
  SelectionRange range = saved;
  if (caret >= 0) range.block_a = FindBlockAtPos(instance, caret, &range.offset_a);
  if (anchor >= 0) range.block_b = FindBlockAtPos(instance, anchor, &range.offset_b);
  range.cell_a = 0;
  range.cell_b = 0;
  (void)RestoreSelection(instance, &range);
  const ErrorCode rc = SelectionImage(instance, options | kRangeOptions, image);
  (void)RestoreSelection(instance, &saved);
  return rc;
}

ErrorCode CaptureUndoSnapshot(CEditorInstance* instance, UndoRecord* record, const UndoRecord* previous) {
  int32_t low = std::min(record->caret_position, record->anchor_position);
  int32_t high = std::max(record->caret_position, record->anchor_position);
  // A change of a whole table (a column, its boundaries) reaches every block of it.
  if (record->flags & kRecordWholeTable) WidenToTable(instance, &low, &high);
  uint16_t offset = 0;
  const CTextBlock* first = FindBlockAtPos(instance, low, &offset);
  uint16_t ignored = 0;
  const CTextBlock* last = FindBlockAtPos(instance, high, &ignored);
  if (first == nullptr || last == nullptr) return undo_error::kBadPosition;
  if (offset == 0 && first->prev != nullptr) first = first->prev;
  const int32_t start = GetBlockStartPos(instance, first);
  const int32_t end = std::max(GetBlockEndPos(instance, last), start);
  record->snapshot_start = start;
  record->snapshot_end_distance = instance->document_length - end;
  if (previous != nullptr && previous->inverse == nullptr && previous->snapshot_start == start &&
      previous->snapshot_end_distance == record->snapshot_end_distance) {
    return kOk;
  }
  SelectionRange saved{};
  SaveSelection(instance, &saved);
  SelectionRange whole{};
  whole.block_a = const_cast<CTextBlock*>(first);
  whole.offset_a = 0;
  whole.block_b = const_cast<CTextBlock*>(last);
  whole.offset_b = last->length;
  (void)RestoreSelection(instance, &whole);
  const ErrorCode rc = SelectionImage(instance, kSnapshotOptions, &record->snapshot);
  (void)RestoreSelection(instance, &saved);
  return rc;
}

ErrorCode RestoreUndoSnapshot(HWND window, CEditorInstance* instance, const UndoRecord* record, bool reset_styles) {
  const int32_t a = record->snapshot_start;
  const int32_t e = instance->document_length - record->snapshot_end_distance;
  if (e < a || a < 0) return undo_error::kBadRange;
  const size_t size = GlobalSize(record->snapshot);
  ImageLock lock(record->snapshot);
  if (lock.data() == nullptr || size == 0) return undo_error::kBadRange;
  // The snapshot is walked whole first: a damaged one is refused before anything changes.
  NativeImageFacts facts;
  ErrorCode rc = WalkNativeImage(lock.data(), size, &facts);
  if (rc != kOk) return rc;
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  // What stands there now is kept until the snapshot is in: an insertion that fails takes
  // its part out again and puts this back, so a failed undo loses nothing.
  HGLOBAL kept = nullptr;
  if (a < e) {
    SelectPositions(instance, e, a);
    rc = SelectionImage(instance, kSnapshotOptions, &kept);
    // No pass between taking out and putting back: the blocks behind stay where they are,
    // and the one pass after the insertion moves them only by what the heights changed.
    if (rc == kOk) rc = static_cast<ErrorCode>(DeleteSelectedTextUnformatted(instance, kRestoreDeleteOptions) >> 16);
    if (rc != kOk) {
      if (kept != nullptr) GlobalFree(kept);
      return rc;
    }
  }
  const int32_t length_without = instance->document_length;
  SelectPositions(instance, a, a);
  uint32_t count = 0;
  const uint32_t options = kRestoreOptions | (reset_styles ? kResolveStyles : 0);
  const uint32_t inserted = InsertNativeData(window, dc.get(), instance, lock.data(), size, options, &count);
  rc = static_cast<ErrorCode>(inserted >> 16);
  // As typed text: the lines behind the put-back text keep their old offsets until the pass,
  // which moves them by what went in less what the deletion took out.
  instance->pending_insertion_length += instance->document_length - length_without;
  if (rc != kOk && kept != nullptr) {
    const int32_t partial = instance->document_length - length_without;
    if (partial > 0) {
      SelectPositions(instance, a + partial, a);
      (void)DeleteSelectedTextUnformatted(instance, kRestoreDeleteOptions);
    }
    SelectPositions(instance, a, a);
    ImageLock back(kept);
    if (back.data() != nullptr) {
      const int32_t before_back = instance->document_length;
      (void)InsertNativeData(window, dc.get(), instance, back.data(), GlobalSize(kept), kRestoreOptions, &count);
      instance->pending_insertion_length += instance->document_length - before_back;
    }
  }
  if (kept != nullptr) GlobalFree(kept);
  // The caller's pass lays out the changed range from the selection (what was put back, or
  // after a failure what was kept): the caret behind it alone would cover its last block.
  SelectPositions(instance, a + std::max(0, instance->document_length - length_without), a);
  return rc;
}

}  // namespace qd
