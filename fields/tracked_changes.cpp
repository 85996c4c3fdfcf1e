/*
 * Keeps tracked insertions and deletions as entries of one range-field list, with document
 * positions whose end is exclusive. An edit is recorded through RecordTrackedChange, whose answer
 * tells the caller whether to mark the text or really change it. TrackInsertedText runs once new
 * text is in place and first cuts it out of changes it must not join, while RemoveCancelledChanges
 * really deletes text that one author both inserted and deleted. Accepting or rejecting a change
 * drops either its entry or its text. Several functions work by moving the instance's selection,
 * and only ReinsertTrackedRange puts it back.
 */
#include "fields/tracked_changes.h"

#include <algorithm>
#include <vector>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/user_names.h"
#include "core/wide_string.h"
#include "edit/deleting.h"
#include "edit/edit_positions.h"
#include "edit/selection_positions.h"
#include "fields/range_field_entries.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "fields/range_field_shift.h"
#include "io/native_image_buffer.h"
#include "io/native_insertion.h"
#include "io/selection_image.h"
#include "objects/object_anchor_edit.h"
#include "render/char_range_invalidation.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"

namespace qd {
namespace {

constexpr uint32_t kInsertionFlags = 0x100A;
constexpr uint32_t kDeletionFlags = 0x200A;
constexpr ErrorCode kErrorNoChanges = 0xA053;
constexpr ErrorCode kErrorNoSuchChange = 0xA054;
constexpr ErrorCode kErrorAcceptFailed = 0x3055;
constexpr uint16_t kCopyFormat = 10;
constexpr uint32_t kCopyOptions = 0x10380;
constexpr uint32_t kCopyInsertOptions = insert_option::kValidateFonts | insert_option::kNewFieldIds;

RangeFieldList* Changes(CEditorInstance* instance) { return instance->range_fields[kTrackedChangeKind]; }

// A null name and an empty one count as the same, so two nameless changes match, but a nameless
// one never matches a named one. If the name cannot be copied the authors count as different.
bool SameAuthor(const WCHAR* a, const WCHAR* b) {
  const bool a_empty = a == nullptr || *a == 0;
  const bool b_empty = b == nullptr || *b == 0;
  if (a_empty || b_empty) return a_empty == b_empty;
  CWideString left;
  if (!left.AssignText(a)) return false;
  return left.EqualsText(b);
}

}  // namespace

// The sign of count selects the kind. A positive count records an insertion starting at position,
// a negative one a deletion ending there: position 10 with count -3 marks 7..10.
int RecordTrackedChange(CEditorInstance* instance, int32_t position, int count, uint32_t edit_flags) {
  RangeFieldList* list = Changes(instance);
  if (list == nullptr || count == 0) return 0;
  CWideString author;
  (void)ReadCurrentUserNameOf(instance, author);
  RangeFieldInfo info{};
  info.size = sizeof(info);
  info.kind = kTrackedChangeKind;
  info.color = DefaultRangeFieldColor(kTrackedChangeKind);
  info.percent = DefaultRangeFieldPercentage(kTrackedChangeKind);
  info.request_flags = 2;
  // Borrowed from author, which must stay alive until AddRangeField has returned.
  info.name = const_cast<WCHAR*>(author.Buffer());
  if (count < 0) {
    // For a single character the change already covering it decides. The user's own insertion
    // answers 0, so the character is deleted for real; an own deletion answers 1, as nothing more
    // needs marking. Longer deletions are not checked here, and their inserted parts are what
    // RemoveCancelledChanges looks for.
    if (count == -1) {
      COLORREF colour = 0;
      uint32_t kind = 0;
      uint32_t shown = 0;
      const int at = GetTrackedChangeAt(instance, position - 1, &colour, &kind, &shown);
      if (at != 0 && SameAuthor(list->entries[at - 1].name, author.Buffer())) {
        if ((kind & kTrackedInsertion) != 0) return 0;
        if ((kind & kTrackedDeletion) != 0) return 1;
      }
    }
    info.start = position + count;
    info.length = -count;
    info.flags = static_cast<SHORT>(kDeletionFlags);
  } else {
    // Only the start moves, the length stays: position 10 with count 3 and the flag set marks
    // 11..14.
    info.start = (edit_flags & kEditTrackAfterFirst) != 0 ? position + 1 : position;
    info.length = count;
    info.flags = static_cast<SHORT>(kInsertionFlags);
  }
  ErrorCode error = kOk;
  const uint32_t status = AddRangeField(list, nullptr, instance, &info, false, &error) >> 16;
  if (error != kOk) return -1;
  // Any status other than added or merged means nothing was recorded. A deletion must then be
  // refused with -1, while an insertion answers 0.
  return status == kRangeAdded || status == kRangeMerged ? 1 : (count < 0 ? -1 : 0);
}

bool IsTrackedChangeWithinOneCell(const CEditorInstance* instance, const RangeFieldEntry& change,
                                  const CTextBlock* block, int offset) {
  if (block->cell_count() == 0 || GetCellAtPos(offset, block) == 0) return true;
  uint16_t first = 0;
  uint16_t last = 0;
  const CTextBlock* start_block = FindBlockAtPos(instance, change.start, &first);
  // The change's last character is at end - 1, so 20..25 is tested at 20 and 24. The max keeps an
  // empty change from being tested before its own start.
  const CTextBlock* end_block = FindBlockAtPos(instance, std::max(change.start, change.end - 1), &last);
  if (start_block == nullptr || start_block != end_block) return false;
  const int cell = GetCellAtPos(first, start_block);
  // Cell 0 means outside the cells, so two ends that both lie outside them do not count as one
  // cell.
  return cell != 0 && cell == GetCellAtPos(last, start_block);
}

// Expects the text to be in the document already, at p..p + count. The cut is made even with
// tracking off, since plain text typed inside a change would otherwise carry its mark.
void TrackInsertedText(CEditorInstance* instance, CTextBlock* block, int offset, int count, uint32_t edit_flags) {
  RangeFieldList* list = Changes(instance);
  if (list == nullptr || count <= 0) return;
  const int32_t p = PositionInDocument(instance, block, offset);
  const bool tracking = instance->track_changes != 0;
  COLORREF colour = 0;
  uint32_t kind = 0;
  uint32_t shown = 0;
  const int at = GetTrackedChangeAt(instance, p, &colour, &kind, &shown);
  if (at != 0) {
    CWideString author;
    (void)ReadCurrentUserNameOf(instance, author);
    const bool others = (kind & kTrackedInsertion) != 0 && !SameAuthor(list->entries[at - 1].name, author.Buffer());
    // The text is cut out of a deletion, of another author's insertion, and of any change when
    // tracking is off. With tracking on, the user's own insertion is left whole. The cut comes
    // before the recording below, so the new change does not meet the old one on the same span.
    if (((kind & kTrackedDeletion) != 0 || !tracking || others) &&
        IsTrackedChangeWithinOneCell(instance, list->entries[at - 1], block, offset)) {
      (void)CutRangeFieldSpan(list, instance, at, p, p + count);
    }
  }
  if (tracking) (void)RecordTrackedChange(instance, p, count, edit_flags);
}

int RemoveCancelledChanges(CEditorInstance* instance, int32_t s, int32_t e) {
  RangeFieldList* list = Changes(instance);
  if (list == nullptr || list->entries == nullptr) return 0;
  struct Span {
    int32_t from, to;
  };
  // All spans are gathered before anything is deleted, because deleting text alters the list these
  // loops walk.
  std::vector<Span> spans;
  for (int d = 0; d < list->count; ++d) {
    const RangeFieldEntry& deletion = list->entries[d];
    if ((deletion.flags & kTrackedDeletion) == 0) continue;
    for (int i = 0; i < list->count; ++i) {
      const RangeFieldEntry& insertion = list->entries[i];
      if ((insertion.flags & kTrackedInsertion) == 0 || !SameAuthor(insertion.name, deletion.name) ||
          (insertion.flags & 0x8000) != (deletion.flags & 0x8000)) {
        continue;
      }
      // The span is what deletion, insertion and s..e have in common. A deletion 10..20 and an
      // insertion 15..30 within 0..100 give 15..20; ranges that only touch give from == to and are
      // dropped.
      const int32_t from = std::max({deletion.start, insertion.start, s});
      const int32_t to = std::min({deletion.end, insertion.end, e});
      if (from < to) spans.push_back({from, to});
    }
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
  int removed = 0;
  // Deletes from the back of the document to the front, so the positions of spans still waiting
  // stay right.
  for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
    (void)SetSelectionNoRedraw(instance, span->from, span->to - span->from);
    const uint32_t answer = DeleteSelectedTextUnformatted(instance, 0);
    // Only deletions that report no error in the high word and 2 in the low word count towards the
    // result.
    if ((answer >> 16) == 0 && (answer & 0xFFFF) == 2) removed += span->to - span->from;
  }
  return removed;
}

int AcceptTrackedChange(HWND window, CEditorInstance* instance, const RangeFieldInfo& info, bool accept) {
  RangeFieldList* list = Changes(instance);
  // A change is named by its id or, when the id is 0, by its index counted from 1.
  if (list == nullptr || list->count == 0 || (info.id == 0 && (info.index == 0 || info.index > list->count))) {
    ThrowError(kErrorNoChanges);
  }
  const int index = info.id != 0 ? FindRangeFieldById(*list, info.id) : static_cast<int>(info.index);
  if (index == 0) ThrowError(kErrorNoSuchChange);
  // A copy, not a reference: the positions are still needed after the entry has been removed.
  const RangeFieldEntry entry = list->entries[index - 1];
  const bool inserted = (entry.flags & kTrackedInsertion) != 0;
  const bool deleted = (entry.flags & kTrackedDeletion) != 0;
  bool done = false;
  // The text stays and only the mark goes: an accepted insertion or a rejected deletion.
  if ((accept && inserted) || (!accept && deleted)) {
    if (RemoveRangeFieldEntry(list, instance, index) != kOk) ThrowError(kErrorAcceptFailed);
    InvalidateCharRange(window, instance, nullptr, entry.start, entry.end);
    done = true;
  }
  // The text itself goes: an accepted deletion or a rejected insertion. The entry is not removed
  // here by hand.
  if ((accept && deleted) || (!accept && inserted)) {
    (void)SetSelectionNoRedraw(instance, entry.start, entry.end - entry.start);
    const uint32_t answer = DeleteSelectedText(window, nullptr, instance, delete_flags::kCellPiecesAsText);
    if ((answer >> 16) != 0) ThrowError(static_cast<ErrorCode>(answer >> 16));
    done = true;
  }
  return done ? 1 : 0;
}

uint32_t GetObjectTrackedChangeKind(const CEditorInstance* instance, uint16_t object_id) {
  const RangeFieldList* list = instance->range_fields[kTrackedChangeKind];
  if (list == nullptr || list->count == 0) return 0;
  const int32_t anchor = GetObjectTextPosition(instance, object_id, nullptr);
  // An anchor of 0 or less means no position. The lookup uses the character before the anchor
  // position, so anchor 1 asks about position 0.
  if (anchor <= 0) return 0;
  COLORREF colour = 0;
  uint32_t kind = 0;
  uint32_t shown = 0;
  return GetTrackedChangeAt(instance, anchor - 1, &colour, &kind, &shown) != 0 ? kind : 0;
}

int ReinsertTrackedRange(HWND window, CEditorInstance* instance, HDC dc, int32_t a, int32_t b) {
  // The copying below works through the selection, so the user's ends are saved first and set
  // again at the end, also when the copy or the insertion fails.
  SelectionPositions saved{};
  GetSelectionPositions(instance, &saved);
  (void)SetSelectionNoRedraw(instance, a, 1);
  NativeImage image;
  int marked = 0;
  if (GetSelectionAsNative(instance, kCopyFormat, kCopyOptions, &image) == kOk) {
    (void)SetSelectionNoRedraw(instance, b, 0);
    const int32_t before = instance->document_length;
    uint32_t count = 0;
    // Being local to this block, the lock is gone before the image is freed below.
    const ImageLock lock(image.handle);
    const uint32_t answer = lock.data() != nullptr
                                ? InsertNativeData(window, dc, instance, lock.data(), image.size, kCopyInsertOptions, &count)
                                : 0;
    // The growth of the document gives the length of the copy, which the mark and the shift of the
    // saved ends both use.
    const int32_t added = instance->document_length - before;
    if ((answer >> 16) == 0 && (answer & 0xFFFF) == 2 && added > 0) {
      // The deletion is given by its end: with b = 40 and one character added, position 41 and
      // count -1 mark 40..41.
      marked = RecordTrackedChange(instance, b + added, -added, 0) == 1 ? 1 : 0;
      // The saved ends keep to their text behind the copy.
      if (saved.caret >= b) saved.caret += added;
      if (saved.anchor >= b) saved.anchor += added;
    }
  }
  FreeNativeImage(&image);
  (void)SetSelectionNoRedraw(instance, saved.caret, saved.anchor - saved.caret);
  return marked;
}

}  // namespace qd
