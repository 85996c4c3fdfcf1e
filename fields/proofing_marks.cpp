// Proofing marks of a block: lookup, removal and the re-check of edited phrases.
#include "fields/proofing_marks.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/editor_instance.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint8_t kFieldNotChecked = 0x01;
constexpr uint16_t kFootnoteReference = 0x80;
constexpr uint32_t kItemSize = 16;

bool IsPhraseBreak(WCHAR c) { return c == 10 || c == 11 || c == 12 || c == 14; }
bool IsSentenceEnd(WCHAR c) { return c == u'.' || c == u'!' || c == u'?'; }
bool IsBlank(WCHAR c) { return c == u' ' || c == 9; }

// 0-based offset where the phrase holding the offset begins.
int PhraseStart(const CTextBlock* block, int offset) {
  const WCHAR* text = block->chars();
  int at = std::min<int>(offset, block->length);
  while (at > 0) {
    const WCHAR before = text[at - 1];
    if (IsPhraseBreak(before)) break;
    // A sentence end counts only with a blank behind it. In "Ab. Cd" offset 5 walks back to 4, the
    // C, while "3.5" is not split.
    if (at >= 2 && IsBlank(before) && IsSentenceEnd(text[at - 2])) break;
    --at;
  }
  return at;
}

// 0-based offset just behind the phrase holding the offset.
int PhraseEnd(const CTextBlock* block, int offset) {
  const WCHAR* text = block->chars();
  int at = std::max(offset, 0);
  while (at < block->length) {
    const WCHAR c = text[at];
    if (IsPhraseBreak(c)) break;
    // The end mark belongs to the phrase but the blank does not: "Ab. Cd" from offset 0 gives 3. A
    // break character is left out as well.
    if (IsSentenceEnd(c) && (at + 1 >= block->length || IsBlank(text[at + 1]))) return at + 1;
    ++at;
  }
  return at;
}

// Runs that fail this test are never handed to the checker, and they also separate the text on
// either side into different pieces.
bool IsChecked(const CharRun& run) {
  const bool field = run.field_id != 0 && (run.field_extra & kFieldNotChecked) != 0;
  return !field && (run.effects & kFootnoteReference) == 0;
}

}  // namespace

ErrorCode InsertProofingMarks(CTextBlock* block, const std::vector<ProofingMark>& added) {
  if (added.empty()) return kOk;
  GrowableArray<ProofingMark>& marks = block->proofing_marks;
  // The array's count is 16 bits wide, so a larger total is refused before anything is changed.
  if (added.size() + marks.count > 0xFFFF) return kErrorMarksInsert;
  std::vector<ProofingMark> all(marks.items, marks.items + marks.count);
  all.insert(all.end(), added.begin(), added.end());
  // The stable sort keeps existing marks ahead of added ones with the same start. FindMarkAtPos
  // relies on the order by start.
  std::stable_sort(all.begin(), all.end(), [](const ProofingMark& a, const ProofingMark& b) { return a.start < b.start; });
  const ErrorCode rc = marks.Resize(static_cast<uint16_t>(all.size()));
  if (rc != kOk) return rc;
  std::memcpy(static_cast<void*>(marks.items), all.data(), sizeof(ProofingMark) * all.size());
  return kOk;
}

namespace {

// The characters from..to (0-based, exclusive) that no tracked deletion holds; offsets stays
// empty when none does (each character is then where its index says).
void KeptCharacters(const CEditorInstance* instance, const CTextBlock* block, int from, int to, std::vector<WCHAR>* text,
                    std::vector<int>* offsets) {
  const WCHAR* chars = block->chars();
  const RangeFieldList* changes = instance->range_fields[kTrackedChangeKind];
  std::vector<std::pair<int, int>> deleted;
  if (changes != nullptr && changes->entries != nullptr && changes->count > 0) {
    // Tracked changes hold document positions; subtracting the block's start turns them into block
    // offsets, which are then cut to from..to.
    const int32_t base = GetBlockStartPos(instance, block);
    for (int i = 0; i < changes->count; ++i) {
      const RangeFieldEntry& e = changes->entries[i];
      if (e.start >= base + to) break;
      if ((e.flags & kTrackedDeletion) == 0 || e.end <= base + from || e.end <= e.start) continue;
      deleted.emplace_back(std::max<int32_t>(e.start - base, from), std::min<int32_t>(e.end - base, to));
    }
  }
  if (deleted.empty()) {
    text->assign(chars + from, chars + to);
    return;
  }
  // The entries come by start; nested or overlapping deletions leave out one stretch.
  size_t d = 0;
  // covered_to only grows, so a nested deletion cannot end the outer one early. With deletions 2-6
  // and 3-5 in a range from 0, the kept offsets are 0, 1, 6 and so on.
  int covered_to = from;
  for (int at = from; at < to; ++at) {
    while (d < deleted.size() && deleted[d].first <= at) covered_to = std::max(covered_to, deleted[d++].second);
    if (at < covered_to) continue;
    text->push_back(chars[at]);
    offsets->push_back(at);
  }
}

// One piece of one language: 0-based offsets from..to (exclusive).
ErrorCode CheckTextRange(CTextBlock* block, int from, int to, CEditorInstance* instance, uint16_t language,
                         std::vector<ProofingMark>* added) {
  // The checker sees the text without its tracked deletions; offsets maps each of its
  // characters back to the block.
  std::vector<WCHAR> text;
  std::vector<int> offsets;
  KeptCharacters(instance, block, from, to, &text, &offsets);
  // Taken before the terminating zero is added, so an item that reaches the zero is out of range.
  // Texts of fewer than two characters are not checked.
  const int length = static_cast<int>(text.size());
  if (length < 2) return kOk;
  text.push_back(0);
  auto checker = reinterpret_cast<CheckCallback>(instance->check_callback);
  HGLOBAL answer = checker(text.data(), instance->top_control_window, language);
  if (answer == nullptr) return kOk;
  ErrorCode rc = kOk;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(answer));
  const SIZE_T size = bytes != nullptr ? GlobalSize(answer) : 0;
  uint32_t count = 0;
  if (size >= sizeof(count)) std::memcpy(&count, bytes, sizeof(count));
  // A count the block cannot hold counts as items outside the text.
  if (bytes == nullptr || size < sizeof(count) || (size - sizeof(count)) / kItemSize < count) rc = kErrorCheckItemOutside;
  std::vector<ProofingMark> marks;
  for (uint32_t i = 0; rc == kOk && i < count; ++i) {
    uint32_t first = 0;
    uint32_t last = 0;
    uint16_t flags = 0;
    const uint8_t* item = bytes + sizeof(count) + i * kItemSize;
    std::memcpy(&first, item, 4);
    std::memcpy(&last, item + 4, 4);
    std::memcpy(&flags, item + 8, 2);
    if (first < 1 || last < first || last > static_cast<uint32_t>(length)) {
      rc = kErrorCheckItemOutside;
      break;
    }
    // Both forms give 1-based block positions. Without deletions, from 10 and first 1 give 11.
    // With offsets 0, 1, 6, an item 2-3 becomes the mark 2-7, which spans the deleted characters.
    const int start = offsets.empty() ? from + static_cast<int>(first) : offsets[first - 1] + 1;
    const int end = offsets.empty() ? from + static_cast<int>(last) : offsets[last - 1] + 1;
    marks.push_back({static_cast<uint16_t>(start), static_cast<uint16_t>(end), flags});
  }
  if (bytes != nullptr) GlobalUnlock(answer);
  GlobalFree(answer);
  // The marks are handed over only when each item passed, so a bad answer adds none of its items.
  if (rc == kOk) added->insert(added->end(), marks.begin(), marks.end());
  return rc;
}

}  // namespace

// Needs marks in start order. With marks 3-5 and 8-10, position 9 gives 2 and inside, position 6
// gives 1 and not inside. Only the last mark found is tested, so a longer earlier mark that also
// covers the position does not count.
int FindMarkAtPos(const ProofingMark* marks, int position, int count, bool* inside) {
  int found = 0;
  while (found < count && marks[found].start <= position) ++found;
  if (inside != nullptr) *inside = found > 0 && position <= marks[found - 1].end;
  return found;
}

// A mark ending at from stays, one starting at to goes. With from 4, to 9 and shift, mark 2-4 is
// kept, 9-10 is removed and 12-13 becomes 7-8.
ErrorCode RemoveMarksInRange(CTextBlock* block, int from, int to, bool shift) {
  GrowableArray<ProofingMark>& marks = block->proofing_marks;
  const int removed_span = to - from;
  uint16_t kept = 0;
  for (uint16_t i = 0; i < marks.count; ++i) {
    ProofingMark mark = marks[i];
    const bool touched = mark.end > from && mark.start <= to;
    if (touched) continue;
    if (shift && mark.start > to) {
      mark.start = static_cast<uint16_t>(mark.start - removed_span);
      mark.end = static_cast<uint16_t>(mark.end - removed_span);
    }
    // Kept marks move down in place; kept never passes i, so no unread mark is overwritten.
    // Shifted marks are therefore already stored when nothing is removed and the function returns
    // early.
    marks[kept++] = mark;
  }
  if (kept == marks.count) return kOk;
  return marks.Remove(kept, static_cast<uint16_t>(marks.count - kept));
}

// Finds the phrases the edit touches, drops their marks, hands the text to the checker in pieces
// of one language and inserts what it answers. Without a callback or a top control window the
// marks stay untouched.
ErrorCode RecheckAfterEdit(CTextBlock* block, int offset, int count, CEditorInstance* instance) {
  if (instance->check_callback == nullptr || instance->top_control_window == nullptr || block == nullptr) return kOk;
  const int edit_end = std::clamp(offset, 0, static_cast<int>(block->length));
  // With offset 8 and count 3 the edited characters are offsets 5 to 7. A count of zero or less
  // leaves a single point, and the phrases around it are checked.
  const int edit_start = count > 0 ? std::max(edit_end - count, 0) : edit_end;
  const int from = PhraseStart(block, edit_start);
  const int to = PhraseEnd(block, edit_end);
  // Ignored marks outside the edited characters keep their flag when they come back.
  std::vector<ProofingMark> ignored;
  GrowableArray<ProofingMark>& marks = block->proofing_marks;
  for (uint16_t i = 0; i < marks.count; ++i) {
    const ProofingMark& m = marks[i];
    // Mark starts are 1-based and from is 0-based, so a start above from means the mark begins
    // inside the phrase.
    const bool in_front = m.start > from && m.end <= edit_start;
    const bool behind = m.start > edit_end && m.end <= to;
    if ((m.flags & kProofingIgnored) != 0 && (in_front || behind)) ignored.push_back(m);
  }
  // No shift here: the marks go because they will be found anew, not because text was taken out.
  if (marks.count > 0 && RemoveMarksInRange(block, from, to, false) != kOk) return 0x1F42;
  std::vector<ProofingMark> added;
  ErrorCode rc = kOk;
  int piece_start = -1;
  uint16_t piece_language = 0;
  // Closes the open piece, if there is one. piece_start -1 means none is open, and after an error
  // no further piece is sent.
  auto flush = [&](int end) {
    if (piece_start >= 0 && rc == kOk) rc = CheckTextRange(block, piece_start, end, instance, piece_language, &added);
    piece_start = -1;
  };
  for (uint16_t k = 1; k <= block->run_count() && rc == kOk; ++k) {
    const CharRun& run = block->Run(k);
    const int run_from = std::max<int>(run.start - 1, from);
    const int run_to = std::min<int>(run.start - 1 + run.length, to);
    if (run.length == 0 || run_to <= run_from) continue;
    if (!IsChecked(run)) {
      flush(run_from);
      continue;
    }
    // The checker takes one language per call, so a change of language ends the piece; runs
    // differing only in other attributes stay together.
    if (piece_start >= 0 && run.language != piece_language) flush(run_from);
    if (piece_start < 0) {
      piece_start = run_from;
      piece_language = run.language;
    }
  }
  flush(to);
  for (ProofingMark& m : added) {
    for (const ProofingMark& old : ignored) {
      // The ignored flag returns only when the checker reports exactly the same start and end
      // again.
      if (old.start == m.start && old.end == m.end) m.flags |= kProofingIgnored;
    }
  }
  // The new marks go in together after the last piece, so after an error none of them is inserted.
  if (rc == kOk) rc = InsertProofingMarks(block, added);
  return rc;
}

void ClearAllMarks(CEditorInstance* instance) {
  for (CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    if (b->proofing_marks.count > 0) (void)b->proofing_marks.Remove(0, b->proofing_marks.count);
  }
}

}  // namespace qd
