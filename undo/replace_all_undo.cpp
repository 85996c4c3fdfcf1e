/*
 * Makes a replace-all undoable piece by piece. CaptureReplacedPieces decides whether the document
 * is plain enough and gives the record an inverse with an empty block of pieces. Around each
 * replacement BeginReplacedPiece writes the old characters and runs behind the used bytes, and
 * EndReplacedPiece either commits that entry or discards it. On replay HandleRestoreReplacedPieces
 * puts the pieces back, last one first; ReleaseReplacedPieces returns the font references the
 * entries hold.
 */
#include "undo/replace_all_undo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "fields/range_field_list.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "store/block_split.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/insert_delete.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "undo/undo_list.h"
#include "xml/xml_mode.h"

namespace qd {
namespace {

constexpr uint32_t kOtherAreas = QDFR_TEXTFRAMES | QDFR_HEADERSFOOTERS | QDFR_FOOTNOTES;
constexpr uint32_t kStyleKeepSelection = 0x2;
constexpr uint32_t kStyleAutoSize = 0x40;

// Stands at the start of the block, with the entries behind it without gaps. An entry belongs to
// the record only once count and used include it; bytes past used may hold one still being made.
struct PiecesHeader {
  uint32_t count;
  uint32_t used;           // bytes in use, this header included
  int32_t length_after;    // the document's length after the last piece
  uint32_t reserved;
};

// One piece; behind it the old characters (padded to 8 bytes) and the runs of its block as
// they were before the piece went in. Each run copy holds a reference to its font.
struct PieceEntry {
  int32_t position;
  int32_t old_length;
  int32_t new_length;
  uint32_t run_count;
  uint32_t size;  // of the entry with what follows it
  int32_t block_start;  // where the block of the runs began, and its length then
  int32_t block_length;
  uint32_t reserved;
};

// Keeps what directly follows a header or an entry at a multiple of 8 bytes from its start.
static_assert(sizeof(PiecesHeader) % 8 == 0 && sizeof(PieceEntry) % 8 == 0);

// Rounded up to 8 bytes because the runs follow: 3 characters take 6 bytes and occupy 8.
size_t CharsBytes(int32_t count) { return (static_cast<size_t>(count) * sizeof(WCHAR) + 7) & ~size_t{7}; }
WCHAR* EntryChars(PieceEntry* entry) { return reinterpret_cast<WCHAR*>(entry + 1); }
CharRun* EntryRuns(PieceEntry* entry) {
  return reinterpret_cast<CharRun*>(reinterpret_cast<uint8_t*>(entry + 1) + CharsBytes(entry->old_length));
}

// A tab passes, but no other control character does, so neither string can hold a line or
// paragraph break.
bool IsPlainChar(WCHAR c) { return c >= 0x20 || c == 9; }

// *length is written only when the whole text is plain.
bool IsPlainText(const WCHAR* text, size_t* length) {
  size_t n = 0;
  for (; text[n] != 0; ++n) {
    if (!IsPlainChar(text[n])) return false;
  }
  *length = n;
  return true;
}

bool HasRangeFields(const CEditorInstance* instance) {
  for (const RangeFieldList* list : instance->range_fields) {
    if (list != nullptr && list->count > 0) return true;
  }
  return false;
}

// Every block plain enough for the pieces, and none that the replacements could grow past
// the length (or line count) at which an insertion splits it.
bool BlocksQualify(const CEditorInstance* instance, size_t search_length, size_t replacement_length) {
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    if (block->cell_count() > 0 || block->anchor_count() > 0 || block->element_count() > 0) return false;
    if (block->line_count > kSplitAboveLines / 2) return false;
    if (replacement_length > search_length) {
      // The worst case is a block full of matches: 100 characters with a search of 4 and a
      // replacement of 6 allow 25 matches and a length of 150. The caller has already turned away
      // an empty search text, which would divide by zero here.
      const size_t matches = block->length / search_length;
      if (block->length + matches * (replacement_length - search_length) > kSplitAboveLength) return false;
    }
    // The entries take references to fonts only, so runs with a style or a field are left out.
    for (uint32_t r = 0; r < block->runs.size(); ++r) {
      const CharRun& run = block->runs[r];
      if (run.style != nullptr || run.field_id != 0) return false;
    }
  }
  return true;
}

// Gives back one font reference per run, the counterpart of the TryAddRef calls made when runs are
// copied.
void ReleaseRuns(const CharRun* runs, uint32_t count) {
  CFontTable* table = ProcessFontTable();
  if (table == nullptr) return;
  for (uint32_t r = 0; r < count; ++r) (void)table->TryRelease(runs[r].font_id, false);
}

// The inverse of the window's open replace-all record when it collects pieces.
UndoRecord* OpenPiecesRecord(const CEditorInstance* instance) {
  // The open record is the one just before position. It has to be a QDM_FINDTEXT whose inverse
  // holds a pieces block; during a replay or while the list is suspended nothing is collected.
  const UndoList* list = instance->undo_list;
  if (list == nullptr || (list->flags & (kListReplaying | kListSuspended)) || !(list->flags & kListRecordOpen) ||
      list->position == 0) {
    return nullptr;
  }
  UndoRecords records(list);
  if (records.get() == nullptr) return nullptr;
  UndoRecord* inverse = records[list->position - 1].inverse;
  if (records[list->position - 1].replay_message != QDM_FINDTEXT || inverse == nullptr ||
      inverse->replay_message != kMessageRestoreReplacedPieces || inverse->lparam_block == nullptr) {
    return nullptr;
  }
  return inverse;
}

// The entries' offsets in order, each checked against the block's size.
bool ListEntries(uint8_t* bytes, size_t size, std::vector<PieceEntry*>* entries) {
  // On false the entries found so far stay in the vector, which ReleaseReplacedPieces relies on to
  // release at least those.
  if (size < sizeof(PiecesHeader)) return false;
  const auto* header = reinterpret_cast<const PiecesHeader*>(bytes);
  if (header->used > size) return false;
  size_t at = sizeof(PiecesHeader);
  for (uint32_t i = 0; i < header->count; ++i) {
    if (at + sizeof(PieceEntry) > header->used) return false;
    auto* entry = reinterpret_cast<PieceEntry*>(bytes + at);
    if (entry->size < sizeof(PieceEntry) || at + entry->size > header->used) return false;
    entries->push_back(entry);
    at += entry->size;
  }
  return true;
}

// The block's runs over the piece's old block come back. Where the block is the one the runs
// were taken from (the usual case) they replace its runs; where a later undo rebuilt the
// blocks differently, they replace the runs over the part of the old block this one holds.
ErrorCode RestoreRuns(const CEditorInstance* instance, CTextBlock* block, PieceEntry* entry) {
  CFontTable* table = ProcessFontTable();
  if (table == nullptr) return undo_error::kBadRange;
  const int32_t start = GetBlockStartPos(instance, block);
  // Run positions count from 1 within their block, and shift turns a saved one into one of this
  // block: if the old block began at 100 and this one begins at 90, shift is 10 and a saved run at
  // 1 lands at 11. first and last bound the part both blocks share.
  const int32_t shift = entry->block_start - start;
  const int first = std::max(1, 1 + shift);
  const int last = std::min<int>(block->length, entry->block_length + shift);
  const bool whole = shift == 0 && entry->block_length == block->length;
  std::vector<CharRun> runs;
  const CharRun* saved = EntryRuns(entry);
  if (whole) {
    runs.assign(saved, saved + entry->run_count);
  } else {
    if (first > last) return kOk;
    // Current runs before the shared part are kept, cut at its edge: a run over 1 to 20 with first
    // 11 keeps a length of 10.
    for (const CharRun& run : block->runs) {
      if (run.start < first) {
        CharRun piece = run;
        piece.length = static_cast<uint16_t>(std::min(RunLast(run), first - 1) - run.start + 1);
        if (run.length == 0) piece.length = 0;
        runs.push_back(piece);
      }
    }
    // Saved runs are shifted, then clipped to first and last: 5 to 8 with shift 10 becomes 15 to
    // 18, and with last 16 only 15 to 16 remains. An empty run ends before it starts, so it is
    // tested by its start alone; the range test would drop it.
    for (uint32_t r = 0; r < entry->run_count; ++r) {
      CharRun piece = saved[r];
      const int from = std::max(first, piece.start + shift);
      const int to = std::min(last, RunLast(piece) + shift);
      if (piece.length == 0 ? (piece.start + shift < first || piece.start + shift > last) : from > to) continue;
      piece.start = static_cast<uint16_t>(piece.length == 0 ? piece.start + shift : from);
      if (piece.length != 0) piece.length = static_cast<uint16_t>(to - from + 1);
      runs.push_back(piece);
    }
    // Current runs behind the shared part are kept from last + 1 on: 10 to 30 with last 20 becomes
    // start 21, length 10.
    for (const CharRun& run : block->runs) {
      if (RunLast(run) > last && (run.length > 0 || run.start > last + 1)) {
        CharRun piece = run;
        piece.start = static_cast<uint16_t>(std::max<int>(run.start, last + 1));
        if (run.length != 0) piece.length = static_cast<uint16_t>(RunLast(run) - piece.start + 1);
        runs.push_back(piece);
      }
    }
  }
  // Kept both to put back if the append fails and to release the old references afterwards.
  std::vector<CharRun> kept(block->runs.data(), block->runs.data() + block->runs.size());
  block->runs.Truncate(0);
  if (!block->runs.Append(runs.data(), static_cast<uint32_t>(runs.size()))) {
    (void)block->runs.Append(kept.data(), static_cast<uint32_t>(kept.size()));
    return undo_error::kNoMemory;
  }
  // The new references are taken before the old ones are released, so a font used by both sets
  // does not lose its last user in between. The entry keeps its own references.
  for (const CharRun& run : runs) {
    int16_t id = run.font_id;
    (void)table->TryAddRef(&id);
  }
  ReleaseRuns(kept.data(), static_cast<uint32_t>(kept.size()));
  // Clipping can leave equal neighbours at the seams; a whole set of saved runs has no such seams.
  if (!whole) MergeEqualRuns(block);
  return kOk;
}

// Puts one piece back: the new characters go, the old ones and the block's old runs return,
// and the piece is laid out in one pass as the replacement was.
ErrorCode RestorePiece(HWND window, CEditorInstance* instance, PieceEntry* entry) {
  uint16_t offset = 0;
  CTextBlock* block = FindBlockAtPos(instance, entry->position, &offset);
  // A position on a block boundary may be found as the end of the first block, where none of the
  // new characters follow. The piece then begins at offset 0 of the next block.
  if (block != nullptr && offset == block->length && entry->new_length > 0 && block->next != nullptr) {
    block = block->next;
    offset = 0;
  }
  if (block == nullptr || offset + entry->new_length > block->length) return undo_error::kBadRange;
  ErrorCode rc = kOk;
  // The negative count deletes backwards from the given offset: a piece at offset 4 with 3 new
  // characters is removed by -3 at 7, and the old ones then go in at 4.
  if (entry->new_length > 0) rc = InsertDeleteText(instance, block, offset + entry->new_length, -entry->new_length,
                                                    nullptr, true, 0);
  if (rc == kOk && entry->old_length > 0) {
    rc = InsertDeleteText(instance, block, offset, entry->old_length, EntryChars(entry), true, 0);
  }
  if (rc != kOk) return rc;
  // Has to follow the text: only with the old characters back can the block's length match
  // block_length and the saved run positions fit it.
  rc = RestoreRuns(instance, block, entry);
  if (rc != kOk) return rc;
  PlaceCaretAndAnchor(instance, block, static_cast<uint16_t>(offset + entry->old_length));
  // The net change of this step: 5 old characters in place of 3 new ones add 2.
  instance->pending_insertion_length += entry->old_length - entry->new_length;
  instance->layout_request_bits |= kRequestFromPreviousParagraph;
  if (!(instance->style_options & kStyleAutoSize)) instance->layout_request_bits |= kRequestSettleCaret;
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
  return kOk;
}

}  // namespace

// False means that pieces cannot serve here, with the record and *error untouched. True also
// covers a failed allocation, so the caller has to look at *error as well; the inverse is attached
// only on success.
bool CaptureReplacedPieces(const CEditorInstance* instance, WPARAM flags, const WCHAR* search,
                           const WCHAR* replacement, UndoRecord* record, ErrorCode* error) {
  size_t a = 0;
  size_t b = 0;
  if ((flags & kOtherAreas) != 0 || !IsPlainText(search, &a) || a == 0 || !IsPlainText(replacement, &b)) return false;
  if (instance->track_changes != 0 || instance->field_count > 0 || instance->object_count > 0 ||
      instance->paragraph_anchor_count > 0 || instance->positioned_object_count > 0 || HasRangeFields(instance) ||
      IsXmlDocumentBound(instance) || (instance->style_options & (kStyleKeepSelection | kStyleAutoSize)) != 0 ||
      !BlocksQualify(instance, a, b)) {
    return false;
  }
  // The record is allocated fixed, so its handle can be used directly as a pointer. The pieces are
  // moveable because BeginReplacedPiece may have to grow them.
  auto* inverse = static_cast<UndoRecord*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(UndoRecord)));
  HGLOBAL pieces = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4096);
  auto* header = pieces != nullptr ? static_cast<PiecesHeader*>(GlobalLock(pieces)) : nullptr;
  if (inverse == nullptr || header == nullptr) {
    if (pieces != nullptr) GlobalFree(pieces);
    if (inverse != nullptr) GlobalFree(inverse);
    *error = undo_error::kNoMemory;
    return true;
  }
  // Since used starts at the header's size, BeginReplacedPiece can take 0 as a failed lock.
  // length_after starts at the present length, so the check on replay also holds when no piece was
  // added.
  header->used = sizeof(PiecesHeader);
  header->length_after = instance->document_length;
  GlobalUnlock(pieces);
  inverse->flags = kRecordKeepSelection;
  inverse->replay_message = kMessageRestoreReplacedPieces;
  inverse->kind = 34;
  inverse->lparam_block = pieces;
  record->inverse = inverse;
  return true;
}

// Has to run before the replacement, while the match is still selected between caret and anchor.
// The entry is written behind the used bytes without being counted, yet already holds font
// references; EndReplacedPiece must follow to commit it or give them back.
void BeginReplacedPiece(CEditorInstance* instance, PendingPiece* piece) {
  piece->recording = false;
  UndoRecord* inverse = OpenPiecesRecord(instance);
  if (inverse == nullptr) return;
  const CTextBlock* block = instance->caret.block;
  const int from = instance->caret.offset < instance->anchor.offset ? instance->caret.offset : instance->anchor.offset;
  const int to = instance->caret.offset < instance->anchor.offset ? instance->anchor.offset : instance->caret.offset;
  CFontTable* table = ProcessFontTable();
  bool taken = false;
  // Both ends must lie in the same block, as an entry saves the runs of one block only.
  if (block != nullptr && block == instance->anchor.block && to <= block->length && table != nullptr) {
    const uint32_t runs = block->runs.size();
    const size_t size = sizeof(PieceEntry) + CharsBytes(to - from) + runs * sizeof(CharRun);
    HGLOBAL pieces = inverse->lparam_block;
    size_t used = 0;
    {
      const auto* header = static_cast<const PiecesHeader*>(GlobalLock(pieces));
      if (header != nullptr) used = header->used;
      GlobalUnlock(pieces);
    }
    // Grows to twice the need: 3000 bytes used and an entry of 1200 exceed 4096, so 8400 are asked
    // for. The handle may change and is stored back in the inverse. If growing fails the old block
    // stays valid, and the size test below leaves the piece untaken.
    if (used != 0 && GlobalSize(pieces) < used + size) {
      const size_t grown = (used + size) * 2;
      HGLOBAL moved = GlobalReAlloc(pieces, grown, GMEM_MOVEABLE | GMEM_ZEROINIT);
      if (moved != nullptr) inverse->lparam_block = pieces = moved;
    }
    auto* bytes = used != 0 && GlobalSize(pieces) >= used + size ? static_cast<uint8_t*>(GlobalLock(pieces)) : nullptr;
    if (bytes != nullptr) {
      auto* entry = reinterpret_cast<PieceEntry*>(bytes + used);
      std::memset(static_cast<void*>(entry), 0, size);
      entry->block_start = GetBlockStartPos(instance, block);
      entry->block_length = block->length;
      entry->position = entry->block_start + from;
      entry->old_length = to - from;
      entry->run_count = runs;
      entry->size = static_cast<uint32_t>(size);
      std::memcpy(EntryChars(entry), block->chars() + from, static_cast<size_t>(to - from) * sizeof(WCHAR));
      std::memcpy(static_cast<void*>(EntryRuns(entry)), block->runs.data(), runs * sizeof(CharRun));
      // The copies need references of their own, because the replacement may remove the last run
      // in the document that uses a font.
      for (uint32_t r = 0; r < runs; ++r) {
        int16_t id = block->runs[r].font_id;
        (void)table->TryAddRef(&id);
      }
      piece->position = entry->position;
      piece->old_length = entry->old_length;
      GlobalUnlock(pieces);
      taken = true;
    }
  }
  if (!taken) {
    // Not what the pieces can undo: the history goes rather than a wrong undo.
    (void)ClearUndoList(instance->undo_list);
    return;
  }
  piece->recording = true;
  // Measured before the change; EndReplacedPiece derives the new length from the difference and
  // detects split or joined blocks by the count.
  piece->length_before = instance->document_length;
  piece->block_count = instance->block_count;
}

// Has to follow the replacement directly, since the new length comes from the change in the whole
// document's length. Does nothing when BeginReplacedPiece took no entry.
void EndReplacedPiece(CEditorInstance* instance, const PendingPiece& piece, bool replaced) {
  if (!piece.recording) return;
  UndoRecord* inverse = OpenPiecesRecord(instance);
  if (inverse == nullptr) return;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(inverse->lparam_block));
  if (bytes == nullptr) return;
  auto* header = reinterpret_cast<PiecesHeader*>(bytes);
  // used has not moved since BeginReplacedPiece, so this is the entry it wrote.
  auto* entry = reinterpret_cast<PieceEntry*>(bytes + header->used);
  // A document going from 100 to 102 characters with a match of 3 gives a new length of 5.
  const int32_t new_length = instance->document_length - piece.length_before + piece.old_length;
  // Nothing was replaced and the length is the same: the entry is discarded, but the history can
  // stay.
  const bool unchanged = !replaced && instance->document_length == piece.length_before;
  // A changed block count rules the piece out, because RestorePiece works within a single block.
  const bool fits = replaced && new_length >= 0 && instance->block_count == piece.block_count;
  if (fits) {
    entry->new_length = new_length;
    // Advancing used and count is what commits the entry; the next one is written behind it.
    header->used += entry->size;
    ++header->count;
    header->length_after = instance->document_length;
  } else {
    // The discarded entry's references go back before it is cleared, as the run count is needed to
    // find them. used stays put, so the next piece overwrites it.
    ReleaseRuns(EntryRuns(entry), entry->run_count);
    std::memset(static_cast<void*>(entry), 0, sizeof(PieceEntry));
  }
  GlobalUnlock(inverse->lparam_block);
  // The document changed in a way the entry cannot describe, so the earlier records would no
  // longer fit it.
  if (!fits && !unchanged) (void)ClearUndoList(instance->undo_list);
}

// Answers only while the undo list is replaying; lParam is the pieces block. 1 means that every
// piece went back, 0 that the replay failed or was refused.
LRESULT HandleRestoreReplacedPieces(HWND window, LPARAM lparam, CEditorInstance* instance) {
  const UndoList* list = instance->undo_list;
  auto pieces = reinterpret_cast<HGLOBAL>(lparam);
  if (list == nullptr || !(list->flags & kListReplaying) || pieces == nullptr) return 0;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(pieces));
  if (bytes == nullptr) return 0;
  std::vector<PieceEntry*> entries;
  const auto* header = reinterpret_cast<const PiecesHeader*>(bytes);
  ErrorCode rc = kOk;
  // The positions are valid only in the document as the last replacement left it. Another length
  // is refused before anything is changed.
  if (!ListEntries(bytes, GlobalSize(pieces), &entries) || header->length_after != instance->document_length) {
    rc = undo_error::kBadRange;
  }
  // Last piece first, because each position was recorded with the earlier replacements already in
  // place. If the first piece turns 1 character into 2, a later match from position 5 is recorded
  // at 6, which is right only until the first is undone.
  for (auto e = entries.rbegin(); rc == kOk && e != entries.rend(); ++e) rc = RestorePiece(window, instance, *e);
  GlobalUnlock(pieces);
  ReportError(window, rc);
  return rc == kOk ? 1 : 0;
}

// Returns the font references of the committed entries and does not free the block itself, so it
// has to run while the block still exists. Records with another replay message pass through
// unchanged.
void ReleaseReplacedPieces(UndoRecord* record) {
  if (record->replay_message != kMessageRestoreReplacedPieces || record->lparam_block == nullptr) return;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(record->lparam_block));
  if (bytes == nullptr) return;
  std::vector<PieceEntry*> entries;
  (void)ListEntries(bytes, GlobalSize(record->lparam_block), &entries);
  for (PieceEntry* entry : entries) ReleaseRuns(EntryRuns(entry), entry->run_count);
  GlobalUnlock(record->lparam_block);
}

}  // namespace qd
