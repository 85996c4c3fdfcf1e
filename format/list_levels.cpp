// Level records: selected paragraphs first, then their neighbours, then the defaults.
#include "format/list_levels.h"


#include "core/record_initializers.h"
#include "format/list_change.h"
#include "format/list_numbering.h"
#include "format/list_paragraphs.h"
#include "format/selected_paragraphs.h"

namespace qd {
namespace {

// Levels count from 1 and records from 0. Because deeper records are checked too, a paragraph
// fills its record only while no deeper one is taken: selected levels 2, 3, 1 fill records 2 and
// 3, and the level 1 paragraph is passed over.
bool AnyFilledFrom(const ListAttributes levels[kListLevelRecords], int level) {
  for (int l = level; l <= kListLevelRecords; ++l) {
    if (levels[l - 1].level != 0) return true;
  }
  return false;
}

void RecordOf(const ParagraphFormat& format, ListAttributes* record) {
  (void)GetListAttributes(&format, record);
  TerminateListFields(record);
}

// An empty level takes the nearest paragraph of that level before the selection, else after
// it; it stays marked empty.
void FillFromNeighbours(ListParagraph first, ListParagraph last, ListAttributes levels[kListLevelRecords]) {
  for (int l = 1; l <= kListLevelRecords; ++l) {
    if (levels[l - 1].level != 0) continue;
    ParagraphFormat found;
    // The finder steps once before it looks, so the ends of the selection are not matched
    // themselves. Only paragraphs with a list number and a numbered or outline flag count.
    if (FindGoverningListNumber(first, l, kListKindBits, true, &found, nullptr) == 0 &&
        FindGoverningListNumber(last, l, kListKindBits, false, &found, nullptr) == 0) {
      continue;
    }
    RecordOf(found, &levels[l - 1]);
    levels[l - 1].level = 0;
  }
}

}  // namespace

ErrorCode GetListLevelFormats(CEditorInstance* instance, ListAttributes levels[kListLevelRecords]) {
  const ListAttributes defaults = WindowListDefaults(instance);
  for (int l = 0; l < kListLevelRecords; ++l) {
    levels[l] = defaults;
    levels[l].level = 0;
  }
  ErrorCode error = kOk;
  bool any_list = false;
  ListParagraph first{nullptr, 0}, last{nullptr, 0};
  ForEachSelectedParagraphRange(instance, [&](CTextBlock* block, uint16_t from, uint16_t to) {
    for (uint16_t i = from; i <= to; ++i) {
      const ListParagraph p = VisibleParagraph(block, i);
      if (!first.valid()) first = p;
      last = p;
      ParagraphFormat format;
      if (!ReadListFormat(p, &format)) {
        error = kErrorListLevelFormat;
        return false;
      }
      // A paragraph outside any list has still moved `first` and `last`, so the neighbour search
      // begins beyond the whole selection.
      if (format.list_type <= kListTypeNone || !IsListLevel(format.list_level)) continue;
      any_list = true;
      if (!AnyFilledFrom(levels, format.list_level)) RecordOf(format, &levels[format.list_level - 1]);
    }
    return true;
  });
  // After an error the array may hold defaults mixed with records taken so far.
  if (error != kOk) return error;
  if (first.valid()) FillFromNeighbours(first, last, levels);
  // Comes last, so the default numbering is applied on top of what the neighbours left at that
  // level. A single selected list paragraph suppresses it.
  if (!any_list && IsListLevel(defaults.level)) TakeNumbering(defaults, &levels[defaults.level - 1]);
  return kOk;
}

}  // namespace qd
