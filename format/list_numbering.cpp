// Renumbering: two counter tables of five types by ten levels, one for numbered lists and
// one for the others (outline lists), filled in one walk over the document.
#include "format/list_numbering.h"

#include <algorithm>
#include <cstring>

#include "layout/layout_requests.h"

namespace qd {
namespace {

constexpr int kTypeCount = kListTypeLast - kListTypeDecimal + 1;

struct CounterTable {
  int32_t counts[kTypeCount][kListLevels];
};

void NumberParagraph(const ParagraphFormat& format, ParagraphEntry* entry, CounterTable tables[2]) {
  const int type = format.list_type;
  const int level = format.list_level;
  if (!IsNumberedType(type) || !IsListLevel(level)) return;
  const uint16_t flags = format.list_format.list_flags;
  CounterTable& table = tables[(flags & kListNumbered) != 0 ? 0 : 1];
  int32_t& counter = table.counts[type - kListTypeDecimal][level - 1];
  int32_t n = ((flags & kListRestart) != 0 || counter == 0) ? format.list_format.start_number : counter + 1;
  // The entry holds 16 bits and 0 means "not numbered": a start of 0 or below, or a count
  // past 32767, must not drop the paragraph out of numbering for good.
  n = std::clamp<int32_t>(n, 1, 0x7FFF);
  entry->list_number = static_cast<int16_t>(n);
  counter = n;
  for (int t = 0; t < kTypeCount; ++t) {
    for (int l = level; l < kListLevels; ++l) table.counts[t][l] = 0;
  }
}

// A paragraph that a block boundary splits has a second entry at the end of the earlier
// block; readers that count paragraphs block by block meet that one.
void KeepSplitEntryInStep(ListParagraph p) {
  if (p.index != 1 || p.block->prev == nullptr) return;
  CTextBlock* earlier = p.block->prev;
  if (earlier->paragraph_count() == 0) return;
  earlier->Paragraph(earlier->paragraph_count()).list_number = p.entry().list_number;
}

}  // namespace

int GetParagraphListNumber(CEditorInstance* instance, uint32_t paragraph_number) {
  if (paragraph_number == 0) return 0;
  // Layout renumbers on request; until it has run, a reader must still see today's numbers.
  if ((instance->layout_request_bits & kRequestRenumberLists) != 0) (void)RenumberLists(instance);
  ListParagraph p = FirstListParagraph(instance);
  for (uint32_t n = 1; p.valid() && n < paragraph_number; ++n) p = NextListParagraph(p);
  return p.valid() ? p.entry().list_number : 0;
}

ErrorCode RenumberLists(CEditorInstance* instance) {
  CounterTable tables[2];
  std::memset(tables, 0, sizeof(tables));
  ErrorCode error = kOk;
  for (ListParagraph p = FirstListParagraph(instance); p.valid(); p = NextListParagraph(p)) {
    ParagraphEntry& entry = p.entry();
    if (entry.list_number == 0) continue;
    entry.list_number = 0;
    ParagraphFormat format;
    if (!ReadListFormat(p, &format)) {
      error = kErrorRenumberFormat;
      continue;
    }
    NumberParagraph(format, &entry, tables);
    KeepSplitEntryInStep(p);
  }
  instance->layout_request_bits &= ~static_cast<uint32_t>(kRequestRenumberLists);
  return error;
}

int FindGoverningListNumber(ListParagraph from, int level, uint16_t flag_mask, bool backward,
                            ParagraphFormat* format, ListParagraph* found) {
  for (ListParagraph p = backward ? PreviousListParagraph(from) : NextListParagraph(from); p.valid();
       p = backward ? PreviousListParagraph(p) : NextListParagraph(p)) {
    if (p.entry().list_number == 0) continue;
    ParagraphFormat f;
    if (!ReadListFormat(p, &f)) continue;
    if (f.list_level != level || (f.list_format.list_flags & flag_mask) == 0) continue;
    if (format != nullptr) std::memcpy(format, &f, sizeof(f));
    if (found != nullptr) *found = p;
    return p.entry().list_number;
  }
  if (found != nullptr) *found = ListParagraph{nullptr, 0};
  return 0;
}

}  // namespace qd
