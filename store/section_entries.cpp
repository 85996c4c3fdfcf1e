// Section entries: references, re-pointing, beginning and joining sections, edit shifts,
// lookups and the text area of a page.
#include "store/section_entries.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/editor_instance.h"
#include "format/section_header_footer.h"
#include "render/header_footer_links.h"
#include "render/header_footer_windows.h"
#include "store/position_lookup.h"
#include "store/section_format_table.h"
#include "store/section_number_cache.h"
#include "store/store_errors.h"

namespace qd {
namespace {

namespace err = store_errors;

// Keeps the section entries of a text block in step with its text and with the reference counts of
// the formats and header or footer links they hold. Entries have 1-based starts, and the first
// entry of a later block continues the last entry of the block before, so numbering adds one less
// than each block's entry count. Edits go through ShiftSectionsForEdit, which moves ends or hands
// over to MergeSectionEntries when a deletion crosses entries. SyncSectionsAcrossBlocks then
// carries properties over block borders. Changes to the entry count move the instance's layout
// epoch, while re-pointing moves a counter shared by all documents.
constexpr uint32_t kLayoutSectionStart = 0x1000000;
constexpr uint32_t kLayoutWholeDocument = 0x10000;
constexpr int32_t kExtentLimit = 0x7FFF;

ErrorCode KeepFirst(ErrorCode first, ErrorCode next) { return first != kOk ? first : next; }

CSectionFormatTable* Table() { return ProcessSectionFormatTable(); }

// The id goes by address and callers store what comes back, so use the id as it stands after the
// call.
ErrorCode AddFormatRef(int16_t* id) {
  if (Table() == nullptr) return err::kTableEmpty;
  return Table()->TryAddRef(id);
}

ErrorCode ReleaseFormat(int16_t id) {
  if (Table() == nullptr) return err::kReleaseEmpty;
  return Table()->TryRelease(id, false);
}

// A nonzero link the registry holds gets one more reference; an absent one becomes 0.
uint16_t TakeLink(uint16_t link) {
  if (link == 0) return 0;
  (void)TryAddHeaderFooterRef(&link);
  return link;
}

// True for each piece of section n, which may lie in several blocks. With 3 entries in the first
// block, before is 2 for the second, so entry 1 there is again section 3.
bool IsNumberedSection(uint16_t i, int before, int n) {
  return i + before == n;
}

uint64_t entry_generation = 1;

}  // namespace

uint64_t SectionEntryGeneration() { return entry_generation; }

// Carries on after a failure so that the remaining references are still given back.
ErrorCode ReleaseSectionEntryRefs(const SectionEntry& entry) {
  ErrorCode rc = kOk;
  for (uint16_t link : entry.links) {
    if (link != 0) rc = KeepFirst(rc, ReleaseHeaderFooterLink(link));
  }
  return KeepFirst(rc, ReleaseFormat(entry.format_id));
}

// Each link is written back after the call, so the entry keeps what the registry answered rather
// than what was asked for.
ErrorCode AddSectionEntryRefs(SectionEntry* entry) {
  ErrorCode rc = AddFormatRef(&entry->format_id);
  for (int kind = 0; kind < kHeaderFooterKinds; ++kind) {
    uint16_t link = entry->links[kind];
    if (link == 0) continue;
    rc = KeepFirst(rc, TryAddHeaderFooterRef(&link));
    entry->links[kind] = link;
  }
  return rc;
}

// An index outside the array gives the same error as a missing array. A format that can't be
// referenced returns before the entry is touched; later errors are only collected, and the entry
// may then be partly changed.
ErrorCode SetSectionEntry(CTextBlock* block, uint16_t i, int16_t format_id,
                          const uint16_t links[kHeaderFooterKinds], int* changed) {
  *changed = 0;
  GrowableArray<SectionEntry>& sections = block->sections;
  if (sections.items == nullptr || i < 1 || i > sections.count) return err::kGrowableNoItems;
  // Held because the reference below points into the array, and insertion is refused while the
  // array is in use.
  InUseScope<SectionEntry> in_use(sections);
  SectionEntry& entry = sections[static_cast<uint16_t>(i - 1)];
  ErrorCode rc = kOk;
  if (entry.format_id != format_id) {
    int16_t taken = format_id;
    // The new reference is taken before the old one is released, so a failure leaves the entry
    // with a format it still owns.
    rc = AddFormatRef(&taken);
    if (rc != kOk) return rc;
    rc = ReleaseFormat(entry.format_id);
    entry.format_id = taken;
    *changed = 1;
    ++entry_generation;
  }
  for (int kind = 0; kind < kHeaderFooterKinds; ++kind) {
    if (entry.links[kind] == links[kind]) continue;
    const uint16_t old_link = entry.links[kind];
    entry.links[kind] = TakeLink(links[kind]);
    if (old_link != 0) rc = KeepFirst(rc, ReleaseHeaderFooterLink(old_link));
    *changed = 1;
    ++entry_generation;
  }
  return rc;
}

namespace {

// Chooses the format in order: an explicit id, the previous section's format, or a copy of that
// with new start bits. In each case the caller ends up owning one reference, which its failure
// path releases.
ErrorCode FormatForNewSection(const SectionEntry& previous, int16_t format_id, uint32_t start_flags,
                              int16_t* chosen) {
  if (format_id != 0) {
    *chosen = format_id;
    return AddFormatRef(chosen);
  }
  if (start_flags == 0) {
    *chosen = previous.format_id;
    return AddFormatRef(chosen);
  }
  if (Table() == nullptr) return err::kTableEmpty;
  SectionFormat format{};
  if (Table()->GetSectionFormat(previous.format_id, &format) == 0) return err::kSectionInsert;
  // Only the start bits are replaced; the other flags come from the previous section.
  format.flags = start_flags | (format.flags & ~kSectionStartBits);
  return Table()->TryIntern(format, chosen);
}

}  // namespace

// Splits the entry that holds the offset. An entry 1..100 split at offset 40 becomes 1..40 and
// 41..100, the second one carrying the new format. The array must not be in use, since insertion
// can move its items.
ErrorCode InsertSectionEntry(CTextBlock* block, uint16_t offset, int16_t format_id, const uint16_t* links,
                             uint32_t start_flags, CEditorInstance* instance) {
  GrowableArray<SectionEntry>& sections = block->sections;
  if (sections.in_use > 0) return err::kGrowableInUse;
  if (sections.items == nullptr) return err::kGrowableNoItems;
  const uint16_t k = FindSectionAtPos(sections.items, offset, sections.count);
  SectionEntry added{};
  ErrorCode rc = FormatForNewSection(sections[static_cast<uint16_t>(k - 1)], format_id, start_flags, &added.format_id);
  if (rc != kOk) return rc;
  const SectionEntry previous = sections[static_cast<uint16_t>(k - 1)];
  added.start = static_cast<uint16_t>(offset + 1);
  added.end = previous.end;
  for (int kind = 0; kind < kHeaderFooterKinds; ++kind) {
    if (links != nullptr) {
      added.links[kind] = TakeLink(links[kind]);
    } else if (previous.links[kind] != 0 && (added.format_id != 0)) {
      // Sharing the previous window needs its same-as-previous bit; a new copy needs the
      // header/footer model, which hands out no windows yet.
      SectionFormat format{};
      // A link is shared only when the format has the bit for this kind; bits start at 0x10000 and
      // move up by one per kind. Otherwise the new section starts without a link of that kind.
      const bool same = Table() != nullptr && Table()->GetSectionFormat(added.format_id, &format) > 0 &&
                        (format.flags & (0x10000u << kind)) != 0;
      added.links[kind] = same ? TakeLink(previous.links[kind]) : 0;
    }
  }
  rc = sections.InsertAt(k, added);
  // The old entry hasn't been shortened yet, so giving back the new references restores the former
  // state.
  if (rc != kOk) {
    (void)ReleaseSectionEntryRefs(added);
    return err::kSectionInsert;
  }
  // The new entry went in behind entry k, so this index still means the entry that was split.
  sections[static_cast<uint16_t>(k - 1)].end = offset;
  BumpSectionLayoutEpoch(instance);
  return kOk;
}

// Expects i to be at least 1. With entries 1..10, 11..20, 21..30 and 31..40, deleting 15
// characters across entries 1 to 3 leaves 1..15 and 16..25.
ErrorCode MergeSectionEntries(CTextBlock* block, uint16_t i, uint16_t j, int deleted) {
  GrowableArray<SectionEntry>& sections = block->sections;
  if (sections.items == nullptr || i >= j || j > sections.count) return err::kSectionMerge;
  SectionEntry& first = sections[static_cast<uint16_t>(i - 1)];
  SectionEntry& last = sections[static_cast<uint16_t>(j - 1)];
  first.end = static_cast<uint16_t>(last.end - deleted);
  // The joined section keeps the properties of the last section of the range.
  std::swap(first.format_id, last.format_id);
  std::swap(first.links, last.links);
  for (uint16_t k = i + 1; k <= j; ++k) (void)ReleaseSectionEntryRefs(sections[static_cast<uint16_t>(k - 1)]);
  for (uint16_t k = j; k < sections.count; ++k) {
    sections[k].start = static_cast<uint16_t>(sections[k].start - deleted);
    sections[k].end = static_cast<uint16_t>(sections[k].end - deleted);
  }
  // As a 0-based index, i is the entry right after the surviving one, so j - i entries go.
  if (sections.Remove(i, static_cast<uint16_t>(j - i)) != kOk) return err::kSectionMerge;
  return kOk;
}

// A positive count inserts at the offset; a negative one deletes the characters that end at the
// offset, so offset 20 with count -15 removes those from offset 5 up to 20.
ErrorCode ShiftSectionsForEdit(CTextBlock* block, int count, int offset, CEditorInstance* instance) {
  GrowableArray<SectionEntry>& sections = block->sections;
  if (sections.items == nullptr) return err::kSectionShift;
  uint16_t i = 0;
  uint16_t j = 0;
  {
    InUseScope<SectionEntry> in_use(sections);
    // Both ends of a deletion are looked up in the old positions. Deleting the last character of a
    // section puts the far end in the next entry, so the two are joined.
    i = FindSectionAtPos(sections.items, count > 0 ? offset : offset + count, sections.count);
    j = count > 0 ? i : FindSectionAtPos(sections.items, offset, sections.count);
    if (i == j) {
      // The edit lies within one entry: only its end moves, while later entries move as a whole.
      sections[static_cast<uint16_t>(i - 1)].end = static_cast<uint16_t>(sections[static_cast<uint16_t>(i - 1)].end + count);
      for (uint16_t k = i; k < sections.count; ++k) {
        sections[k].start = static_cast<uint16_t>(sections[k].start + count);
        sections[k].end = static_cast<uint16_t>(sections[k].end + count);
      }
      return kOk;
    }
  }
  instance->layout_request_bits |= kLayoutSectionStart;
  const ErrorCode rc = MergeSectionEntries(block, i, j, -count);
  // Even a failed join may have changed the entry count.
  BumpSectionLayoutEpoch(instance);
  return rc;
}

// Adds the index in the block to the number of sections that ended in earlier blocks. Without an
// array the answer is 1.
int GetSectionNumberAtPos(const CEditorInstance* instance, const CTextBlock* block, int offset) {
  if (block->sections.items == nullptr) return 1;
  return FindSectionAtPos(block->sections.items, offset, block->sections.count) + SectionsBeforeBlock(instance, block);
}

// Walks all blocks because a section can continue over several. The first piece found sets the
// start and each further piece moves the end. Starts are 1-based, so 0 in out[0] means that the
// section wasn't found.
int GetSectionRange(const CEditorInstance* instance, int n, int32_t out[2]) {
  out[0] = 0;
  out[1] = 0;
  int before = 0;
  int32_t block_start = 0;
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    for (uint16_t i = 1; i <= b->sections.count; ++i) {
      if (!IsNumberedSection(i, before, n)) continue;
      const SectionEntry& entry = b->sections[static_cast<uint16_t>(i - 1)];
      if (out[0] == 0) out[0] = block_start + entry.start;
      out[1] = block_start + static_cast<int32_t>(EndPosition(entry.end)) - 1;
    }
    before += b->sections.count - 1;
    block_start += b->length;
  }
  return out[0] != 0 ? 1 : 0;
}

// Moves back to the block where the section really begins and returns it; the offset then counts
// from 0 in that block, not in the one passed in.
CTextBlock* FindSectionStart(CTextBlock* block, int* offset, uint16_t* index) {
  if (block->sections.items == nullptr) {
    *index = 0;
    return block;
  }
  uint16_t k = FindSectionAtPos(block->sections.items, *offset, block->sections.count);
  // A first entry continues the section of the block before. A block with a single entry yields k
  // = 1 again, so the walk goes on through it.
  while (k == 1 && block->prev != nullptr) {
    block = block->prev;
    k = block->sections.count;
  }
  *offset = block->sections[static_cast<uint16_t>(k - 1)].start - 1;
  *index = k;
  return block;
}

// Looks forward to the entry in which the section ends. When the position falls in the block's
// last entry, blocks with one entry are passed over, since the section runs right through them;
// the index is then 1.
CTextBlock* FindSectionEntryAtPos(CTextBlock* block, int offset, uint16_t* index) {
  if (block->sections.items == nullptr) {
    *index = 0;
    return block;
  }
  uint16_t k = FindSectionAtPos(block->sections.items, offset, block->sections.count);
  if (k == block->sections.count && block->next != nullptr) {
    block = block->next;
    k = 1;
    while (block->sections.count == 1 && block->next != nullptr) block = block->next;
  }
  *index = k;
  return block;
}

// A section ended earlier only if some preceding block has more than one entry.
int IsInFirstSection(const CTextBlock* block) {
  for (const CTextBlock* b = block->prev; b != nullptr; b = b->prev) {
    if (b->sections.count > 1) return 0;
  }
  return 1;
}

// Answers only for the last position of an entry, with the format of the section that ends there;
// elsewhere it is 0.
int16_t GetSectionBreakAt(const CTextBlock* block, int offset) {
  if (block->sections.items == nullptr) return 0;
  const uint16_t k = FindSectionAtPos(block->sections.items, offset, block->sections.count);
  const SectionEntry& entry = block->sections[static_cast<uint16_t>(k - 1)];
  return EndPosition(entry.end) == static_cast<uint32_t>(offset) + 1 ? entry.format_id : 0;
}

// Compares entry indexes, so both offsets must belong to this block.
int IsSameSection(const CTextBlock* block, int a, int b) {
  if (block->sections.items == nullptr) return 1;
  return FindSectionAtPos(block->sections.items, a, block->sections.count) ==
                 FindSectionAtPos(block->sections.items, b, block->sections.count)
             ? 1
             : 0;
}

int16_t GetSectionStartingAt(const CTextBlock* block, int offset) {
  if (block->sections.items == nullptr) return 0;
  const uint16_t k = FindSectionAtPos(block->sections.items, offset, block->sections.count);
  const SectionEntry& entry = block->sections[static_cast<uint16_t>(k - 1)];
  if (entry.start != offset + 1) return 0;
  // At the top of a later block the first entry is normally a continuation, so its start alone
  // doesn't prove a new section. It counts only when the last entry of the block before covers a
  // single position.
  if (offset == 0 && block->prev != nullptr) {
    const GrowableArray<SectionEntry>& previous = block->prev->sections;
    if (previous.items == nullptr || previous.count == 0) return 0;
    const SectionEntry& last = previous[static_cast<uint16_t>(previous.count - 1)];
    if (last.start != last.end) return 0;
  }
  return entry.format_id;
}

int16_t GetNextSectionFormatId(const CTextBlock* block, uint16_t i) {
  if (block->sections.items == nullptr) return 0;
  // Since i is 1-based, it is also the 0-based index of the following entry.
  if (i < block->sections.count) return block->sections[i].format_id;
  const CTextBlock* next = block->next;
  while (next != nullptr && next->sections.count == 1) next = next->next;
  if (next == nullptr || next->sections.count < 2) return 0;
  // Entry 0 continues the current section, so the next section's format is in entry 1.
  return next->sections[1].format_id;
}

int16_t GetNextSectionFormatId(const CEditorInstance* instance, const CTextBlock* block, uint16_t i) {
  if (block->sections.items == nullptr) return 0;
  if (i < block->sections.count) return block->sections[i].format_id;
  // Counts the sections ended up to and including this block. If that is already the document's
  // total, no later block can hold a break and the walk is skipped.
  const int ended_through = SectionsBeforeBlock(instance, block) + block->sections.count - 1;
  if (ended_through >= SectionsEndedInDocument(instance)) return 0;
  return GetNextSectionFormatId(block, i);
}

// Forward, each block's first entry takes the properties of the last entry before it; backward,
// each block's last entry takes those of the first entry after it. A null block starts at the
// matching end of the document. With fewer than two blocks there is nothing to do.
ErrorCode SyncSectionsAcrossBlocks(CEditorInstance* instance, CTextBlock* block, bool backward) {
  if (instance->first_block == nullptr || instance->first_block->next == nullptr) return kOk;
  ErrorCode rc = kOk;
  int changed_any = 0;
  if (!backward) {
    CTextBlock* from = block != nullptr ? block : instance->first_block;
    for (CTextBlock* b = from->next; b != nullptr; b = b->next) {
      // Going in list order matters: a block with one entry has just been updated here, so the
      // change passes through it to the next.
      const SectionEntry last = b->prev->sections[static_cast<uint16_t>(b->prev->sections.count - 1)];
      int changed = 0;
      rc = KeepFirst(rc, SetSectionEntry(b, 1, last.format_id, last.links, &changed));
      changed_any |= changed;
    }
  } else {
    CTextBlock* from = block != nullptr ? block : instance->last_block;
    for (CTextBlock* b = from->prev; b != nullptr; b = b->prev) {
      const SectionEntry first = b->next->sections[0];
      int changed = 0;
      rc = KeepFirst(rc, SetSectionEntry(b, b->sections.count, first.format_id, first.links, &changed));
      changed_any |= changed;
    }
  }
  // Requested even if some entry failed, because others may have changed.
  if (changed_any != 0) instance->layout_request_bits |= kLayoutWholeDocument;
  return rc == kOk ? kOk : err::kSectionSync;
}

// The outputs are written only on success. The text height is the page height less both extents,
// and it isn't limited from below.
ErrorCode CalcSectionTextArea(CEditorInstance* instance, const CTextBlock* block, int offset, int page_in_section,
                              int page_number, int32_t* header_extent, int32_t* footer_extent, int32_t* text_height) {
  if (block->sections.items == nullptr || Table() == nullptr) return err::kSectionTextArea;
  const uint16_t k = FindSectionAtPos(block->sections.items, offset, block->sections.count);
  const SectionEntry& entry = block->sections[static_cast<uint16_t>(k - 1)];
  SectionFormat format{};
  if (Table()->GetSectionFormat(entry.format_id, &format) == 0) return err::kSectionTextArea;
  const int32_t page_height = PageHeight(format);
  // A header reaching below the top margin (a footer above the bottom one) pushes the text.
  RECT area{};
  ErrorCode error = kOk;
  const int header_kind = SelectHeaderKind(entry, page_in_section, page_number);
  const bool has_header = GetHeaderFooterArea(entry, header_kind, &format, instance, &area, nullptr, &error) != nullptr;
  if (error != kOk) return err::kSectionTextArea;
  // The larger of the header's bottom and the top margin wins, up to the limit: a header reaching
  // 1800 with a margin of 1440 gives 1800.
  const int32_t header = std::min(std::max(has_header ? area.bottom : 0, format.margins[kMarginTop]), kExtentLimit);
  const int footer_kind = SelectFooterKind(entry, page_in_section, page_number);
  const bool has_footer = GetHeaderFooterArea(entry, footer_kind, &format, instance, &area, nullptr, &error) != nullptr;
  if (error != kOk) return err::kSectionTextArea;
  // The area's top is measured from the top of the page, so it is turned into a distance from the
  // bottom: a page of 15840 with the footer at 14000 gives 1840.
  const int32_t footer_reach = std::min(has_footer ? page_height - area.top : 0, kExtentLimit);
  const int32_t footer = std::max(footer_reach, format.margins[kMarginBottom]);
  *header_extent = header;
  *footer_extent = footer;
  *text_height = page_height - header - footer;
  return kOk;
}

}  // namespace qd
