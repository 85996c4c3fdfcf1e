// Paragraph entries through edits.
#include "store/paragraph_edit.h"

#include <utility>

#include "format/style_application.h"
#include "layout/line_table_edit.h"
#include "store/paragraph_format_pool.h"
#include "store/position_lookup.h"
#include "store/shared_id_table.h"
#include "store/store_errors.h"
#include "store/text_block.h"
#include "store/unit_scan.h"

namespace qd {
namespace {

namespace err = store_errors;

// Keeps the paragraph entries of a block in step with an edit, along with their line entries and
// format references. ShiftParagraphsForEdit either moves ends within one paragraph, splits it
// through InsertParagraphEntries, or joins several through RemoveParagraphEntries. Paragraph
// numbers are 1-based while the array is 0-based, so number i used as an array index means the
// entry after paragraph i.
constexpr uint32_t kEditKeepFirstFormat = 0x1;

void MoveLaterEntries(CTextBlock* block, uint32_t from_index, int delta) {
  for (uint32_t index = from_index; index < block->paragraphs.size(); ++index) {
    block->paragraphs[index].start = static_cast<uint16_t>(block->paragraphs[index].start + delta);
    block->paragraphs[index].end = static_cast<uint16_t>(block->paragraphs[index].end + delta);
  }
}

// k more references to a format, taken at once; all or none.
ErrorCode TakeFormatReferences(int16_t format_id, int k) {
  return AddParagraphFormatReferences(static_cast<uint16_t>(format_id), k) ? kOk : err::kParagraphGrow;
}

}  // namespace

ErrorCode InsertParagraphEntries(int k, uint16_t i, CTextBlock* block, const WCHAR* characters, int n, int p) {
  // Room first, so that nothing can fail once line entries are in.
  if (!block->paragraphs.Reserve(block->paragraphs.size() + static_cast<uint32_t>(k))) return err::kParagraphGrow;
  // A copy, because the entry itself is rewritten while its old end and format are still needed.
  const ParagraphEntry model = block->Paragraph(i);
  // One reference for each of the k new entries; paragraph i keeps the one it has.
  ErrorCode rc = TakeFormatReferences(model.format_id, k);
  if (rc != kOk) return rc;
  rc = InsertLineEntries(block, i, 0, k);
  if (rc != kOk) {
    (void)ReleaseParagraphFormatReferences(static_cast<uint16_t>(model.format_id), k);
    return rc;
  }
  // The zeroed entries go in after paragraph i, which keeps its start, format and style.
  const bool grown = block->paragraphs.InsertZeroed(i, static_cast<uint32_t>(k));
  (void)grown;  // reserved above
  MoveLaterEntries(block, static_cast<uint32_t>(i + k), n);
  // The last piece takes over the old end. Inserting 3 characters into a paragraph ending at 11
  // makes it 14.
  block->Paragraph(i + k).end = static_cast<uint16_t>(model.end + n);
  uint16_t current = i;
  const auto open = [&](int at) {
    // Turns an offset in the inserted text into a 1-based position. With p 4 and a mark at index
    // 1, q is 6, so the current entry ends at 6 and the next starts at 7.
    const int q = p + at + 1;
    block->Paragraph(current).end = static_cast<uint16_t>(q);
    ParagraphEntry& next = block->Paragraph(current + 1);
    next.format_id = model.format_id;
    next.list_number = model.list_number;
    next.style = model.style;
    next.start = static_cast<uint16_t>(q + 1);
    ++current;
  };
  // Marks are far apart: stretches without one are passed by a scan that vectorises.
  constexpr int kStretch = static_cast<int>(kScanStretch);
  for (int index = 0; index < n;) {
    if (n - index >= kStretch) {
      index += static_cast<int>(FirstStretchHolding(characters + index, static_cast<size_t>((n - index) / kStretch), 10)) *
               kStretch;
      if (index >= n) break;
    }
    if (n - index >= kStretch) {
      // The marks of a whole stretch, in order, from its mask.
      for (uint64_t marks = StretchUnitMask(characters + index, 10); marks != 0; marks &= marks - 1) {
        open(index + __builtin_ctzll(marks));
      }
      index += kStretch;
      continue;
    }
    for (; index < n; ++index) {
      if (characters[index] == 10) open(index);
    }
  }
  // Marks typed at the end of a paragraph open one in its style's following style.
  if (p + 1 == model.end) (void)TakeFollowingStyle(&block->Paragraph(i + k));
  return kOk;
}

int RemoveParagraphEntries(CTextBlock* block, uint16_t i, uint16_t e, int m, uint32_t edit_flags) {
  (void)RemoveLineEntries(block, static_cast<uint16_t>(i + 1), 0, e - i);
  ParagraphEntry& first = block->Paragraph(i);
  ParagraphEntry& last = block->Paragraph(e);
  // For entries 1 to 5 and 6 to 11 with 3 characters deleted, the joined entry runs from 1 to 8.
  first.end = static_cast<uint16_t>(last.end - m);
  if ((edit_flags & kEditKeepFirstFormat) == 0) {
    // Exchanged, so that the first entry's old id goes back with the removed entries.
    std::swap(first.format_id, last.format_id);
    first.list_number = last.list_number;
    first.style = last.style;
  }
  // Must precede the erase, which drops the ids. After the exchange, entry e holds the first
  // paragraph's old id.
  for (uint16_t k = i + 1; k <= e; ++k) (void)ReleaseParagraphFormat(static_cast<uint16_t>(block->Paragraph(k).format_id));
  // Also precedes the erase, because e counts entries as they were before it.
  MoveLaterEntries(block, e, -m);
  block->paragraphs.Erase(i, static_cast<uint32_t>(e - i));
  return 0;
}

int ShiftParagraphsForEdit(CTextBlock* block, int count, const WCHAR* text, int offset, uint32_t edit_flags) {
  if (count == 0) return kParagraphShiftDone;
  const uint16_t entries = block->paragraph_count();
  if (count > 0) {
    const uint16_t i = FindParagraphAtPos(block->paragraphs.data(), offset, entries);
    const int k = CountParagraphMarks(text, count);
    if (k > 0) {
      // Read before the split. The last piece is tested as well, since it may have taken another
      // style.
      const int16_t list_number = block->Paragraph(i).list_number;
      if (InsertParagraphEntries(k, i, block, text, count, offset) != kOk) return kParagraphShiftFailed;
      const bool numbered = list_number != 0 || block->Paragraph(i + k).list_number != 0;
      return numbered ? kParagraphShiftListChanged : kParagraphShiftDone;
    }
    block->Paragraph(i).end = static_cast<uint16_t>(block->Paragraph(i).end + count);
    MoveLaterEntries(block, i, count);
    return kParagraphShiftDone;
  }
  const int m = -count;
  const uint16_t i = FindParagraphAtPos(block->paragraphs.data(), offset - m, entries);
  // Looks at the character after the deletion. If a mark at offset 4 is deleted alone, offset 4
  // lies in the first paragraph and offset 5 in the second, so the two are joined.
  const uint16_t e = FindParagraphAtPos(block->paragraphs.data(), offset, entries);
  if (i == e) {
    block->Paragraph(i).end = static_cast<uint16_t>(block->Paragraph(i).end - m);
    MoveLaterEntries(block, i, -m);
    return kParagraphShiftDone;
  }
  bool numbered = false;
  // Asked before the join, while the list numbers of the entries to be removed can still be read.
  for (uint16_t k = i; k <= e; ++k) numbered = numbered || block->Paragraph(k).list_number != 0;
  RemoveParagraphEntries(block, i, e, m, edit_flags);
  return numbered ? kParagraphShiftListChanged : kParagraphShiftDone;
}

}  // namespace qd
