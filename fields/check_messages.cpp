// HandleCheckMessage: the host's checking and language callbacks and the proofing marks,
// numbered from 1 across the document in document order.
#include <algorithm>
#include <vector>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "core/user_names.h"
#include "edit/block_range_replace.h"
#include "edit/edit_positions.h"
#include "edit/plain_text_insert.h"
#include "fields/edit_permissions.h"
#include "fields/host_languages.h"
#include "fields/proofing_marks.h"
#include "fields/range_field_list.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/insert_delete.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr int kRegionKind = 1;
// The filter bits 1, 2 and 4 together; a filter of 0 is treated the same way.
constexpr uint32_t kAllKinds = 7;
constexpr uint32_t kReplaceMarkEdit = edit_flags::kTrackedUserEdit | edit_flags::kNoProofingRecheck;

// Turns the two low flag bits into one filter bit: flags 0 give 1, flags 1 give 2, flags 2 give 4.
// Bit 0 is tested first, so flags 3 give 2.
uint32_t KindOf(const ProofingMark& mark) {
  if ((mark.flags & 1) != 0) return 2;
  if ((mark.flags & 2) != 0) return 4;
  return 1;
}

// Tests each requested kind by itself, so a mark with both low flag bits set passes a filter of 2
// as well as one of 4.
bool Passes(const ProofingMark& mark, uint32_t kinds) {
  if (kinds == 0 || kinds == kAllKinds) return true;
  const bool plain = (mark.flags & 3) == 0;
  return ((kinds & 1) != 0 && plain) || ((kinds & 2) != 0 && (mark.flags & 1) != 0) ||
         ((kinds & 4) != 0 && (mark.flags & 2) != 0);
}

// The block holding mark n (1-based) and the mark's index in it.
CTextBlock* FindMark(const CEditorInstance* instance, uint32_t n, uint16_t* index) {
  // Numbers start at 1, so 0 finds nothing. On a null result the index is left as the caller set
  // it.
  if (n == 0) return nullptr;
  uint32_t seen = 0;
  for (CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    // With 2 marks in the first block and 3 in the second, mark 4 is passed over in the first
    // (seen becomes 2) and found in the second, as 4 <= 5, at index 4 - 2 - 1 = 1.
    if (n <= seen + b->proofing_marks.count) {
      *index = static_cast<uint16_t>(n - seen - 1);
      return b;
    }
    seen += b->proofing_marks.count;
  }
  return nullptr;
}

uint32_t CountMarks(const CEditorInstance* instance, uint32_t kinds) {
  uint32_t n = 0;
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    for (uint16_t i = 0; i < b->proofing_marks.count; ++i) n += Passes(b->proofing_marks[i], kinds) ? 1 : 0;
  }
  return n;
}

// The recheck takes the end of the stretch and its length, not its start. An error is reported
// deferred, so a loop over many blocks goes on with the next one.
void CheckBlockRange(CTextBlock* block, int from, int to, CEditorInstance* instance, HWND window) {
  const ErrorCode rc = RecheckAfterEdit(block, to, to - from, instance);
  if (rc != kOk) ReportErrorDeferred(window, rc);
}

// Every block whole when the document is editable as a whole, else the regions the user may edit.
void CheckDocument(HWND window, CEditorInstance* instance) {
  if (IsRangeEditable(instance, -1, -1) != 0) {
    for (CTextBlock* b = instance->first_block; b != nullptr; b = b->next) CheckBlockRange(b, 0, b->length, instance, window);
    return;
  }
  const RangeFieldList* regions = instance->range_fields[kRegionKind];
  if (regions == nullptr || regions->entries == nullptr) return;
  for (int i = 0; i < regions->count; ++i) {
    const RangeFieldEntry& region = regions->entries[i];
    // A region without a name is open to everybody; a named one counts only when the name is among
    // the instance's user names.
    if (region.name != nullptr && *region.name != 0 && !IsListedUserName(instance, region.name)) continue;
    int32_t at = GetBlockStartPos(instance, instance->first_block);
    for (CTextBlock* b = instance->first_block; b != nullptr; at += b->length, b = b->next) {
      // Clamps the region to this block and makes it relative to the block's start. For a block at
      // 101 with length 50 and a region from 120 to 160, from is 19 and to is 151 - 101 = 50; the
      // next block takes the rest. Blocks outside the region end with to <= from.
      const int32_t from = std::max(region.start, at) - at;
      const int32_t to = std::min(region.end, at + b->length) - at;
      if (to > from) CheckBlockRange(b, from, to, instance, window);
    }
  }
}

LRESULT SetCheckCallback(HWND window, CEditorInstance* instance, WPARAM which, LPARAM function) {
  switch (which) {
    case 0:
    case 1:
      // A null function with 1 has the effect of 0: the old marks go and no check is run.
      instance->check_callback = which == 1 ? reinterpret_cast<void*>(function) : nullptr;
      ClearAllMarks(instance);
      if (instance->check_callback != nullptr) CheckDocument(window, instance);
      InvalidateRect(window, nullptr, FALSE);
      return 1;
    case 2:
      instance->language_callback = nullptr;
      return 1;
    case 3: {
      instance->language_callback = reinterpret_cast<void*>(function);
      bool any = false;
      for (CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
        ErrorCode error = kOk;
        // Languages are applied block by block, and an error in one block does not stop the
        // others. The answer is 2 when at least one block reported a change, else 1.
        const bool applied = ApplyHostLanguages(b, 1, b->length, instance->language_callback,
                                                instance->top_control_window, &error);
        if (error != kOk) ReportErrorDeferred(window, error);
        if (!applied) continue;
        any = true;
        if (instance->check_callback != nullptr) {
          // The old marks were made under the previous languages, so they go before the block is
          // checked again.
          if (b->proofing_marks.count > 0) (void)b->proofing_marks.Remove(0, b->proofing_marks.count);
          CheckBlockRange(b, 0, b->length, instance, window);
        }
      }
      if (!any) return 1;
      InvalidateRect(window, nullptr, FALSE);
      QueueNotification(instance, QDN_CHARFORMATCHANGED, 0, 0);
      return 2;
    }
    default:
      return 0;
  }
}

// Answers 0 for an unknown number, else 1 in the low word and the language in the high word:
// language 0x0409 gives 0x04090001. The range is written only when the caller passes a buffer.
LRESULT GetMark(const CEditorInstance* instance, uint32_t n, LPARAM out) {
  uint16_t index = 0;
  const CTextBlock* block = FindMark(instance, n, &index);
  if (block == nullptr) return 0;
  const ProofingMark& mark = block->proofing_marks[index];
  const int32_t base = GetBlockStartPos(instance, block);
  if (out != 0) {
    auto* range = reinterpret_cast<DWORD*>(out);
    range[0] = static_cast<DWORD>(base + mark.start);
    range[1] = static_cast<DWORD>(base + mark.end);
  }
  uint16_t language = 0;
  for (uint16_t k = 1; k <= block->run_count(); ++k) {
    const CharRun& run = block->Run(k);
    // The run whose half-open stretch holds the mark's start decides the language, even if the
    // mark reaches into further runs; with no such run it stays 0.
    if (run.start <= mark.start && mark.start < run.start + run.length) language = run.language;
  }
  return static_cast<LRESULT>(static_cast<uint32_t>(language) << 16) + 1;
}

// Finds the mark at a position, or with option bit 4 also the next one behind it, wrapping to the
// document's start. Answers the mark's number, or 0.
LRESULT FindNextMark(const CEditorInstance* instance, uint32_t options, uint32_t kinds, LPARAM position) {
  const uint32_t total = CountMarks(instance, kAllKinds);
  if (total == 0) return 0;
  if (kinds == 0) kinds = kAllKinds;
  const int32_t at = position == -1 ? PositionInDocument(instance, instance->caret.block, instance->caret.offset)
                                    : static_cast<int32_t>(position);
  // The global number of the mark at or before the position, and whether it contains it.
  uint32_t number = 0;
  bool inside = false;
  uint32_t seen = 0;
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    const int32_t base = GetBlockStartPos(instance, b);
    for (uint16_t i = 0; i < b->proofing_marks.count; ++i) {
      const ProofingMark& m = b->proofing_marks[i];
      // Marks further on in this block start behind the position too, which relies on their order.
      // Only the inner loop ends, and seen must still grow by the whole block to keep later
      // numbers right.
      if (base + m.start - 1 > at) break;
      number = seen + i + 1;
      inside = base + m.end - 1 >= at;
      // Without options a containing mark of an unwanted kind counts as no hit, and the answer is
      // 0.
      if (inside && options == 0 && kinds != kAllKinds && (KindOf(m) & kinds) == 0) inside = false;
    }
    seen += b->proofing_marks.count;
  }
  if (!inside && (options & 4) == 0) return 0;
  // A containing mark is itself the first candidate. Before the first mark number is still 0,
  // which gives 1; behind the last of 3 marks 4 > 3 wraps to 1.
  uint32_t next = inside ? number : (number + 1 > total ? 1 : number + 1);
  if ((options & 4) == 0 || kinds == kAllKinds) return next;
  // Tries each mark once at most. With 3 marks the step goes from 2 to 3 and from 3 to 1.
  for (uint32_t tried = 0; tried < total; ++tried, next = next % total + 1) {
    uint16_t index = 0;
    const CTextBlock* block = FindMark(instance, next, &index);
    if (block != nullptr && Passes(block->proofing_marks[index], kinds)) return next;
  }
  return 0;
}

// QDM_IGNOREMARK and QDM_REPLACEMARK. With a text the marked characters are replaced (a
// tracked edit, not checked again); an ignored mark then covers the whole new text.
LRESULT ReplaceMark(HWND window, CEditorInstance* instance, uint32_t n, const WCHAR* text, bool ignore) {
  uint16_t index = 0;
  CTextBlock* block = FindMark(instance, n, &index);
  if (block == nullptr) return 0;
  // A copy, because the mark's range and flags are needed after its entry has been removed or the
  // text replaced.
  ProofingMark mark = block->proofing_marks[index];
  if (ignore) {
    block->proofing_marks[index].flags |= kProofingIgnored;
    mark.flags |= kProofingIgnored;
  } else {
    const ErrorCode rc = block->proofing_marks.Remove(index, 1);
    if (rc != kOk) ReportError(window, rc);
  }
  if (text == nullptr || text[0] == 0) {
    InvalidateRect(window, nullptr, FALSE);
    return 1;
  }
  const int32_t length_before = instance->document_length;
  const uint32_t answer = ReplaceBlockRange(window, instance, block, mark.start, mark.end, text, kReplaceMarkEdit);
  // The high word carries an error code; the whole answer goes back to the sender, so it can read
  // the code as well.
  if ((answer >> 16) != 0) {
    ReportError(window, static_cast<ErrorCode>(answer >> 16));
    return static_cast<LRESULT>(answer);
  }
  if (ignore && (answer & 0xFFFF) == 2) {
    // The new text stands behind what a tracked deletion kept of the old one.
    const int32_t removed = mark.end - mark.start + 1;
    // For a mark at 5 to 8 and 6 new characters, a tracked deletion keeps the old 4: the document
    // grows by 6, added is 10 and first is 5 + (10 - 6) = 9. If the old text really goes, it grows
    // by 2, added is 6 and first stays 5.
    const int32_t added = instance->document_length - length_before + removed;
    const int32_t inserted = CountInsertableChars(text);
    const int32_t first = mark.start + (added - inserted);
    // The mark must lie within this one block; if the new text would end beyond it, no mark is
    // set.
    if (inserted > 0 && first + inserted - 1 <= block->length) {
      const ErrorCode rc = InsertProofingMarks(
          block, {ProofingMark{static_cast<uint16_t>(first), static_cast<uint16_t>(first + inserted - 1), mark.flags}});
      if (rc != kOk) ReportError(window, rc);
    }
  }
  return static_cast<LRESULT>(answer);
}

}  // namespace

LRESULT HandleCheckMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case QDM_SETCHECKCALLBACK:
      return SetCheckCallback(window, instance, wparam, lparam);
    case QDM_GETMARKCOUNT:
      return CountMarks(instance, static_cast<uint32_t>(wparam));
    case QDM_GETMARK:
      return GetMark(instance, static_cast<uint32_t>(wparam), lparam);
    case QDM_FINDNEXTMARK:
      // The low word holds the options and the high word the kinds.
      return FindNextMark(instance, wparam & 0xFFFF, (wparam >> 16) & 0xFFFF, lparam);
    case QDM_GETMARKFLAGS: {
      uint16_t index = 0;
      const CTextBlock* block = FindMark(instance, static_cast<uint32_t>(wparam), &index);
      // 0 stands for an unknown number as well as for a mark without flags.
      return block != nullptr ? block->proofing_marks[index].flags : 0;
    }
    case QDM_SETMARKFLAGS: {
      uint16_t index = 0;
      CTextBlock* block = FindMark(instance, static_cast<uint32_t>(wparam), &index);
      if (block == nullptr) return 0;
      ProofingMark& mark = block->proofing_marks[index];
      // The low word sets bits and the high word then clears them, so clearing wins for a bit in
      // both. Flags 1 with 0x00010004 become (1 | 4) & ~1 = 4.
      mark.flags = static_cast<uint16_t>((mark.flags | (lparam & 0xFFFF)) & ~((lparam >> 16) & 0xFFFF));
      InvalidateRect(window, nullptr, FALSE);
      return 1;
    }
    case QDM_IGNOREMARK:
    case QDM_REPLACEMARK:
      return ReplaceMark(window, instance, static_cast<uint32_t>(wparam), reinterpret_cast<const WCHAR*>(lparam),
                         message == QDM_IGNOREMARK);
    default:
      return 0;
  }
}

}  // namespace qd
