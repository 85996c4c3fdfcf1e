// Section format readings, changes and breaks over the sections a selector names.
#include "format/section_ops.h"
#include "format/format_change.h"

#include <algorithm>
#include <cstring>

#include "core/notifications.h"
#include "edit/plain_text_insert.h"
#include "edit/selection.h"
#include "edit/selection_positions.h"
#include "format/paragraph_format_ops.h"
#include "layout/reformat_driver.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "store/insert_delete.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/section_format_table.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourMeasureExtents = 0x400;
// The bits of one group are replaced together. If a change carries a bit of a group,
// ChangeWholeRecord clears the whole group in the target first, so two bits that exclude each
// other cannot end up side by side. A group with no bit in the change stays as stored.
constexpr uint32_t kFlagGroups[] = {kSectionStartBits, 0xC00, kSectionEqualColumns | kSectionExplicitColumns};
constexpr WCHAR kParagraphMark[] = {10, 0};

// ---- working copies ----

SectionValues FromFormat(const SectionFormat& format) {
  SectionValues values;
  values.format = format;
  // The values live in the vector alone while a copy is being worked on. PreparedChange::Prepare
  // points column_array back at the vector just before the record goes to the table.
  values.format.column_array = nullptr;
  if (format.column_array != nullptr && format.columns > 1) {
    values.columns.assign(format.column_array, format.column_array + ColumnArrayLength(format.columns));
  }
  return values;
}

// The array holds the n widths first and the gaps behind them, so it is filled with the gap and
// the first n slots are then overwritten. Three columns in a text width of 9000 with a gap of 600
// get (9000 - 1200) / 3 = 2600 each. The column count is the divisor and must not be 0.
void EqualColumnValues(const SectionFormat& format, std::vector<int32_t>* out) {
  const int n = format.columns;
  // Loaded sections can hold any gap: the sum is taken wide.
  const int64_t share = (static_cast<int64_t>(format.text_width) - static_cast<int64_t>(format.column_gap) * (n - 1)) / n;
  const int32_t width = static_cast<int32_t>(std::clamp<int64_t>(share, INT32_MIN, INT32_MAX));
  out->assign(static_cast<size_t>(ColumnArrayLength(n)), format.column_gap);
  for (int i = 0; i < n; ++i) (*out)[static_cast<size_t>(i)] = width;
}

// Explicit widths always carry their values; one column or equal widths carry none.
void FinishColumns(SectionValues* target) {
  SectionFormat& f = target->format;
  if (f.columns <= 1 || (f.flags & kSectionExplicitColumns) == 0) {
    target->columns.clear();
    return;
  }
  // A wrong size means that the column count changed without a full set of values. Going from two
  // explicit columns to three, the old array no longer fits and equal widths take its place.
  if (target->columns.size() != static_cast<size_t>(ColumnArrayLength(f.columns))) EqualColumnValues(f, &target->columns);
}

// A -1 marks a value that MergeSectionFormat found to differ between sections, so an array with
// one in it cannot be applied as it stands.
bool HasUnset(const std::vector<int32_t>& values) {
  return std::find(values.begin(), values.end(), -1) != values.end();
}

// Widths below the content's minimum or negative gaps would give columns that end before
// they start.
ErrorCode CheckExplicitColumns(const std::vector<int32_t>& values, int n, const ContentExtent& minimum,
                               int32_t text_width) {
  int64_t sum = 0;
  for (int i = 0; i < ColumnArrayLength(n); ++i) {
    const int32_t v = values[static_cast<size_t>(i)];
    // The first n values are widths and must hold the content's minimum, and at least 1 even when
    // that minimum is 0. The rest are gaps, where 0 is allowed. The sum may stay below the text
    // width; only an excess is refused.
    if (i < n ? v < std::max<int32_t>(minimum.width, 1) : v < 0) return kErrorColumnsTooNarrow;
    sum += v;
  }
  return sum > text_width ? kErrorColumnsTooWide : kOk;
}

// Each margin moves with its edge of the page, and the two directions undo each other. Left 1, top
// 2, right 3, bottom 4 become left 4, top 1, right 2, bottom 3 in landscape, and turning back
// restores 1, 2, 3, 4.
void RotatePage(bool to_landscape, SectionFormat* f) {
  std::swap(f->text_width, f->text_height);
  int32_t* m = f->margins;
  const int32_t left = m[kMarginLeft], top = m[kMarginTop], right = m[kMarginRight], bottom = m[kMarginBottom];
  if (to_landscape) {
    m[kMarginLeft] = bottom, m[kMarginTop] = left, m[kMarginRight] = top, m[kMarginBottom] = right;
  } else {
    m[kMarginLeft] = top, m[kMarginTop] = right, m[kMarginRight] = bottom, m[kMarginBottom] = left;
  }
}

ErrorCode CheckTextSize(const SectionFormat& f, const ContentExtent& minimum) {
  if (f.text_width < std::max<int32_t>(minimum.width, 1)) return kErrorTextTooNarrow;
  if (f.text_height < std::max<int32_t>(minimum.height, 1)) return kErrorTextTooLow;
  return kOk;
}

ErrorCode ChangePageAndDistances(const SectionFormat& r, const ContentExtent& minimum, SectionFormat* f) {
  // In a change record text_width and text_height carry the size of the page, not of the text.
  // Without one the present page size is kept, and it has to be read before the margins below are
  // overwritten. With a page of 12000 and margins of 1000, raising the left margin to 2000 shrinks
  // the text from 10000 to 9000.
  const int32_t page_width = r.text_width > 0 ? r.text_width : PageWidth(*f);
  const int32_t page_height = r.text_height > 0 ? r.text_height : PageHeight(*f);
  for (int k = 0; k < 4; ++k) {
    if (r.margins[k] >= 0) f->margins[k] = r.margins[k];
  }
  f->text_width = page_width - f->margins[kMarginLeft] - f->margins[kMarginRight];
  f->text_height = page_height - f->margins[kMarginTop] - f->margins[kMarginBottom];
  ErrorCode rc = CheckTextSize(*f, minimum);
  if (rc != kOk) return rc;
  // The four distances are walked as an array from header_distance on, so these fields must stay
  // adjacent and of one type in SectionFormat.
  const int32_t* given = &r.header_distance;
  int32_t* stored = &f->header_distance;
  for (int k = 0; k < 4; ++k) {
    // All four are tested before one is stored. The limit is half the page height: with 15840 a
    // distance of 7920 passes and 7921 fails. An unset -1 passes and is skipped by the next loop.
    if (given[k] > page_height / 2) return kErrorHeaderDistance;
  }
  for (int k = 0; k < 4; ++k) {
    if (given[k] >= 0) stored[k] = given[k];
  }
  const uint32_t orientation = r.flags & kSectionOrientation;
  if (orientation != 0 && orientation != (f->flags & kSectionOrientation)) {
    f->flags = (f->flags & ~kSectionOrientation) | orientation;
    // A page size given in either direction is taken as already turned, and only the flag changes.
    // Without one, the stored page is turned together with its margins.
    if (r.text_width <= 0 && r.text_height <= 0) {
      RotatePage((orientation & kSectionLandscape) != 0, f);
      return CheckTextSize(*f, minimum);  // the turned page must still hold the text
    }
  }
  return kOk;
}

// Needs the new text width and the new equal or explicit flag already in the target, because both
// decide which checks run. A count of 0, a negative gap or separator width, or kUnsetColor leaves
// the stored value.
ErrorCode ChangeColumns(const SectionValues& change, const ContentExtent& minimum, SectionValues* target) {
  const SectionFormat& r = change.format;
  SectionFormat& f = target->format;
  if (r.columns != 0) f.columns = r.columns;
  if (r.column_gap >= 0) f.column_gap = r.column_gap;
  if (r.separator_width >= 0) f.separator_width = r.separator_width;
  if (r.separator_color != kUnsetColor) f.separator_color = r.separator_color;
  // A single column is always kept as equal widths, so it can never reach the explicit branch
  // below.
  if (f.columns <= 1) f.flags = (f.flags | kSectionEqualColumns) & ~kSectionExplicitColumns;
  const int n = f.columns;
  if ((f.flags & kSectionEqualColumns) != 0) {
    // Three columns with a gap of 500 and a minimum width of 800 need 2 * 500 + 3 * 800 = 3400.
    // The second test asks for at least one unit per column, which matters when the minimum width
    // is 0.
    const int64_t needed = static_cast<int64_t>(n - 1) * f.column_gap + static_cast<int64_t>(n) * minimum.width;
    if (f.text_width < needed || f.text_width - f.column_gap * (n - 1) < n) return kErrorColumnsTooNarrow;
    target->columns.clear();
    return kOk;
  }
  const bool given = r.columns > 1 && change.columns.size() == static_cast<size_t>(ColumnArrayLength(r.columns)) &&
                     !HasUnset(change.columns);
  // Without a complete array the stored values stay. FinishColumns later replaces them with equal
  // widths if their number no longer fits the column count.
  if (!given) return kOk;
  const ErrorCode rc = CheckExplicitColumns(change.columns, n, minimum, f.text_width);
  if (rc != kOk) return rc;
  target->columns = change.columns;
  return kOk;
}

void ChangeBorders(const SectionFormat& r, SectionFormat* f) {
  for (int k = 0; k < 4; ++k) {
    if (r.border_widths[k] >= 0) f->border_widths[k] = r.border_widths[k];
    if (r.border_distances[k] >= 0) f->border_distances[k] = r.border_distances[k];
    if (r.border_colors[k] != kUnsetColor) f->border_colors[k] = r.border_colors[k];
  }
  // The low half of the change's border flags names bits to set, the high half bits to clear.
  // Clearing comes last, so a bit named in both halves ends up cleared, and a bit named in neither
  // keeps its stored state.
  f->border_flags = (f->border_flags | (r.border_flags & kBorderFlagBits)) & ~((r.border_flags >> 16) & kBorderFlagBits);
}

ErrorCode ChangeWholeRecord(const SectionValues& change, const ContentExtent& minimum, SectionValues* target) {
  SectionFormat& f = target->format;
  // The order matters: the page comes first because the columns are checked against the new text
  // width, and the flag groups come next because they decide between equal and explicit columns.
  ErrorCode rc = ChangePageAndDistances(change.format, minimum, &f);
  if (rc != kOk) return rc;
  for (uint32_t group : kFlagGroups) {
    if ((change.format.flags & group) != 0) f.flags = (f.flags & ~group) | (change.format.flags & group);
  }
  rc = ChangeColumns(change, minimum, target);
  if (rc != kOk) return rc;
  ChangeBorders(change.format, &f);
  return kOk;
}

// ---- merging ----

template <typename T>
void MergeValue(T* answer, T value, T differ) {
  // The differ value sticks: once two sections disagree, a later ordinary value compares unequal
  // to it and writes it again.
  if (*answer != value) *answer = differ;
}

template <typename T>
void Extend(T* minimum, T* maximum, T value, bool first) {
  // The first value overwrites whatever the caller's record held, so the records need no
  // preparation. A null pointer means that this bound is not wanted.
  if (minimum != nullptr) *minimum = first ? value : std::min(*minimum, value);
  if (maximum != nullptr) *maximum = first ? value : std::max(*maximum, value);
}

// The header/footer kind bits of an entry: own window, no window, or the previous one's.
uint32_t KindFlags(const SectionEntry& entry, uint32_t flags) {
  for (int k = 0; k < kHeaderFooterKinds; ++k) {
    // An empty link wins over a stored same-as-previous bit. With a link present, that bit stays
    // and no kind bit is added, so a reader can tell a window taken over from the previous section
    // from the section's own.
    if (entry.links[k] == 0) {
      flags = (flags & ~SameAsPreviousBit(k)) | RemoveKindBit(k);
    } else if ((flags & SameAsPreviousBit(k)) == 0) {
      flags |= kHeaderFooterKindBits[k];
    }
  }
  return flags;
}

// The high half holds the inverted bits, so that the AND in MergeInto answers two questions at
// once. A low bit survives if the flag is on in every section, a high bit if it is off in every
// section. Neither survives if sections differ, and ChangeBorders then leaves that flag alone.
uint32_t BorderFlagPair(uint32_t flags) {
  return (flags & kBorderFlagBits) | ((~flags & kBorderFlagBits) << 16);
}

// Every numeric value of a record, for the minimum and maximum records.
void ExtendRecords(const SectionFormat& v, bool first, SectionFormat* minimum, SectionFormat* maximum) {
  // Takes a pointer to member because the fields have different integer types; one call extends
  // both bounds.
  auto field = [&](auto member) {
    Extend(minimum != nullptr ? &(minimum->*member) : nullptr, maximum != nullptr ? &(maximum->*member) : nullptr,
           v.*member, first);
  };
  field(&SectionFormat::text_width);
  field(&SectionFormat::text_height);
  field(&SectionFormat::header_distance);
  field(&SectionFormat::first_header_distance);
  field(&SectionFormat::footer_distance);
  field(&SectionFormat::first_footer_distance);
  field(&SectionFormat::columns);
  field(&SectionFormat::separator_width);
  field(&SectionFormat::column_gap);
  for (int k = 0; k < 4; ++k) {
    Extend(minimum ? &minimum->margins[k] : nullptr, maximum ? &maximum->margins[k] : nullptr, v.margins[k], first);
    Extend(minimum ? &minimum->border_widths[k] : nullptr, maximum ? &maximum->border_widths[k] : nullptr,
           v.border_widths[k], first);
    Extend(minimum ? &minimum->border_distances[k] : nullptr, maximum ? &maximum->border_distances[k] : nullptr,
           v.border_distances[k], first);
  }
  // Flags and colours have no smallest or largest value, so both records get neutral ones.
  for (SectionFormat* r : {minimum, maximum}) {
    if (r == nullptr) continue;
    r->flags = 0;
    r->separator_color = kUnsetColor;
    for (uint32_t& color : r->border_colors) color = kUnsetColor;
    r->border_flags = 0;
    r->column_array = nullptr;
  }
}

// Where sections differ the answer gets the same unset values that InitSectionChange writes, so
// such a field counts as "leave alone" when the answer is used as a change. A flag stays only if
// every merged section has it.
void MergeInto(const SectionFormat& v, SectionFormat* a) {
  a->flags &= v.flags;
  MergeValue(&a->text_width, v.text_width, -1);
  MergeValue(&a->text_height, v.text_height, -1);
  for (int k = 0; k < 4; ++k) {
    MergeValue(&a->margins[k], v.margins[k], -1);
    MergeValue(&a->border_widths[k], v.border_widths[k], static_cast<int16_t>(-1));
    MergeValue(&a->border_distances[k], v.border_distances[k], static_cast<int16_t>(-1));
    MergeValue(&a->border_colors[k], v.border_colors[k], kUnsetColor);
  }
  MergeValue(&a->header_distance, v.header_distance, -1);
  MergeValue(&a->first_header_distance, v.first_header_distance, -1);
  MergeValue(&a->footer_distance, v.footer_distance, -1);
  MergeValue(&a->first_footer_distance, v.first_footer_distance, -1);
  MergeValue(&a->columns, v.columns, static_cast<uint16_t>(0));
  MergeValue(&a->separator_width, v.separator_width, static_cast<int16_t>(-1));
  MergeValue(&a->separator_color, v.separator_color, kUnsetColor);
  MergeValue(&a->column_gap, v.column_gap, -1);
  a->border_flags &= v.border_flags;
}

// ---- walking ----

int32_t EntryStartPosition(const CEditorInstance* instance, const CTextBlock* block, uint16_t index) {
  // Entry numbers and start values both count from 1. A start of 1 in a block that begins at
  // position 100 gives 100.
  return GetBlockStartPos(instance, block) + block->sections[static_cast<uint16_t>(index - 1)].start - 1;
}

// The end is capped at the document length, so a range handed to the layout does not run past the
// text.
int32_t EntryEndPosition(const CEditorInstance* instance, const CTextBlock* block, uint16_t index) {
  const int32_t end = GetBlockStartPos(instance, block) +
                      static_cast<int32_t>(EndPosition(block->sections[static_cast<uint16_t>(index - 1)].end));
  return std::min(end, instance->document_length);
}

// An entry of the change, its new format interned and held until the commit or the end.
struct PreparedEntry {
  SectionEntryPlace place;
  int16_t new_id;
};

// Splits a change into two steps so that a section that fails a check leaves every entry as it
// was. Prepare computes and interns all new formats without touching the blocks; Commit then
// writes them. The destructor gives up this object's hold on each id, whether or not Commit ran,
// and copying is barred because two copies would release the same ids twice.
class PreparedChange {
 public:
  PreparedChange() = default;
  PreparedChange(const PreparedChange&) = delete;
  PreparedChange& operator=(const PreparedChange&) = delete;
  ~PreparedChange() {
    for (const PreparedEntry& e : entries_) {
      if (e.new_id != 0) (void)ProcessSectionFormatTable()->TryRelease(e.new_id, false);
    }
  }

  ErrorCode Prepare(const CEditorInstance* instance, uint16_t selector, uint32_t code, const SectionValues& change) {
    CSectionFormatTable* table = ProcessSectionFormatTable();
    if (table == nullptr) return kErrorApplySection;
    const ContentExtent minimum = GetContentExtent(instance);
    // All matching entries are wanted here, because a section that runs over several blocks has
    // one in each of them and they must change together.
    for (const SectionEntryPlace& place : CollectSectionEntries(instance, selector, false)) {
      SectionFormat current{};
      if (table->GetSectionFormat(place.block->sections[static_cast<uint16_t>(place.index - 1)].format_id, &current) == 0) {
        return kErrorEntryFormat;
      }
      SectionValues copy = FromFormat(current);
      ErrorCode rc = ChangeSectionValues(code, change, minimum, &copy);
      if (rc != kOk) return rc;
      // The pointer borrows from the copy's vector, so it is set only after the change has brought
      // the vector to its final size.
      copy.format.column_array = copy.columns.empty() ? nullptr : copy.columns.data();
      PreparedEntry prepared{place, 0};
      if (table->TryIntern(copy.format, &prepared.new_id) != kOk) return kErrorChangeSection;
      // Recorded only once the id is held, so the destructor releases nothing that was not
      // interned.
      entries_.push_back(prepared);
    }
    return kOk;
  }

  ErrorCode Commit(const CEditorInstance* instance, int32_t range[2], int* changed) {
    *changed = 0;
    if (!entries_.empty()) {
      // The entries are in document order, so the first and last one bound the changed range. With
      // no entries the caller's range is left untouched.
      range[0] = EntryStartPosition(instance, entries_.front().place.block, entries_.front().place.index);
      range[1] = EntryEndPosition(instance, entries_.back().place.block, entries_.back().place.index);
    }
    ErrorCode first_error = kOk;
    for (const PreparedEntry& e : entries_) {
      // The entry's present links are passed back with the new format id, which keeps its headers
      // and footers as they are.
      const SectionEntry entry = e.place.block->sections[static_cast<uint16_t>(e.place.index - 1)];
      int entry_changed = 0;
      const ErrorCode rc = SetSectionEntry(e.place.block, e.place.index, e.new_id, entry.links, &entry_changed);
      // One failure does not stop the loop. The remaining entries are still written, so an error
      // and a nonzero changed can be returned together.
      if (rc != kOk && first_error == kOk) first_error = kErrorApplySection;
      *changed |= entry_changed;
    }
    return first_error;
  }

 private:
  std::vector<PreparedEntry> entries_;
};

}  // namespace

// Builds a change that alters nothing. Zero already means unset for the flags, the column count
// and the border flags; fields where 0 is a real value get -1, and colours get kUnsetColor.
void InitSectionChange(SectionValues* change) {
  SectionFormat& r = change->format;
  std::memset(static_cast<void*>(&r), 0, sizeof(r));
  r.text_width = -1;
  r.text_height = -1;
  for (int32_t& m : r.margins) m = -1;
  r.header_distance = r.first_header_distance = r.footer_distance = r.first_footer_distance = -1;
  r.separator_width = -1;
  r.separator_color = kUnsetColor;
  r.column_gap = -1;
  for (int k = 0; k < 4; ++k) {
    r.border_widths[k] = -1;
    r.border_distances[k] = -1;
    r.border_colors[k] = kUnsetColor;
  }
  change->columns.clear();
}

// The source must hold ColumnArrayLength(columns) values. Fewer than two columns carry no array.
void CopyColumnArray(SectionValues* record, const int32_t* source, int columns) {
  if (source == nullptr || columns < 2) {
    record->columns.clear();
    return;
  }
  record->columns.assign(source, source + ColumnArrayLength(columns));
}

// The smallest text area the content needs: the widest character plus the paragraph indents, and
// the tallest line plus the vertical extent. A character width of 30 with indents of 400 makes 430
// the least width.
ContentExtent GetContentExtent(const CEditorInstance* instance) {
  int32_t extents[2] = {0, 0};
  GetParagraphIndentExtents(instance, extents);
  return ContentExtent{instance->max_char_width + extents[0], instance->max_line_height + extents[1]};
}

// The target may be half changed when an error comes back, so callers pass a working copy and drop
// it on failure. A code without a case of its own still has its columns finished and returns kOk.
ErrorCode ChangeSectionValues(uint32_t code, const SectionValues& change, const ContentExtent& minimum,
                              SectionValues* target) {
  switch (code) {
    case kChangeWholeRecord: {
      const ErrorCode rc = ChangeWholeRecord(change, minimum, target);
      if (rc != kOk) return rc;
      break;
    }
    case kChangeDistances: {
      const int32_t* given = &change.format.header_distance;
      int32_t* stored = &target->format.header_distance;
      for (int k = 0; k < 4; ++k) {
        if (given[k] >= 0) stored[k] = given[k];
      }
      break;
    }
    default: break;  // the header/footer codes need header/footer windows, which do not exist yet
  }
  FinishColumns(target);
  return kOk;
}

ErrorCode MergeSectionFormat(const SectionEntry& entry, bool first, bool text_size, SectionValues* answer,
                             SectionFormat* minimum, SectionFormat* maximum) {
  CSectionFormatTable* table = ProcessSectionFormatTable();
  SectionFormat stored{};
  if (table == nullptr || table->GetSectionFormat(entry.format_id, &stored) == 0) return kErrorMergeFormat;
  SectionValues v = FromFormat(stored);
  if (!text_size) {
    // Puts the page size into the text fields, the same meaning they have in a change record.
    v.format.text_width = PageWidth(stored);
    v.format.text_height = PageHeight(stored);
  }
  v.format.flags = KindFlags(entry, v.format.flags);
  v.format.border_flags = BorderFlagPair(v.format.border_flags);
  // The caller asks for column values by passing a non-empty array, whose size also fixes the
  // column count that every section must have. Sections with equal widths store no array, so
  // theirs is computed to be comparable with explicit ones.
  if (!answer->columns.empty()) {
    if (static_cast<size_t>(ColumnArrayLength(stored.columns)) != answer->columns.size()) return kErrorColumnMismatch;
    if (v.columns.empty()) EqualColumnValues(stored, &v.columns);
  }
  ExtendRecords(v.format, first, minimum, maximum);
  if (first) {
    const bool carries_columns = !answer->columns.empty();
    answer->format = v.format;
    if (carries_columns) answer->columns = v.columns;
    return kOk;
  }
  MergeInto(v.format, &answer->format);
  for (size_t i = 0; i < answer->columns.size(); ++i) MergeValue(&answer->columns[i], v.columns[i], -1);
  return kOk;
}

ErrorCode GetCommonSectionFormat(const CEditorInstance* instance, uint16_t selector, SectionValues* answer,
                                 SectionFormat* minimum, SectionFormat* maximum, bool text_size) {
  // A section chosen by number is read from its first entry alone. For the other selectors an
  // entry repeated in the next block does no harm, since merging equal values changes nothing.
  const std::vector<SectionEntryPlace> places = CollectSectionEntries(instance, selector, true);
  if (places.empty()) return kErrorCommonSection;
  bool first = true;
  for (const SectionEntryPlace& place : places) {
    const ErrorCode rc = MergeSectionFormat(place.block->sections[static_cast<uint16_t>(place.index - 1)], first,
                                            text_size, answer, minimum, maximum);
    if (rc != kOk) return rc;
    first = false;
  }
  answer->format.column_array = nullptr;
  return kOk;
}

// Changes the entries without any layout or notification; the caller gets the range and the
// changed mark for that. If no section matches, it returns kOk with an empty range.
ErrorCode ApplySectionFormat(CEditorInstance* instance, uint16_t selector, uint32_t code, const SectionValues& change,
                             int32_t range[2], int* changed) {
  *changed = 0;
  range[0] = range[1] = 0;
  PreparedChange prepared;
  const ErrorCode rc = prepared.Prepare(instance, selector, code, change);
  if (rc != kOk) return rc;
  return prepared.Commit(instance, range, changed);
}

ErrorCode ApplySectionRecord(HWND window, CEditorInstance* instance, uint16_t selector, const SectionValues& record,
                             int* changed) {
  *changed = 0;
  // Every check runs before anything changes: the header and footer kinds of the record are
  // added or removed only for a record that passed. No header or footer windows exist yet,
  // so those kinds change nothing.
  int32_t range[2] = {0, 0};
  PreparedChange prepared;
  ErrorCode rc = prepared.Prepare(instance, selector, kChangeWholeRecord, record);
  if (rc != kOk) return rc;
  rc = prepared.Commit(instance, range, changed);
  // Tests the changed mark and not the error, because a commit that failed on one entry may have
  // changed others, and those need a new layout.
  if (*changed != 0) {
    instance->layout_request_bits |= kRequestFromPreviousParagraph | kRequestSettleCaret;
    const bool ranged = selector != kAllSections;
    (void)ReformatAndDisplay(window, nullptr, ranged ? range : nullptr, instance, ranged ? kReformatRange : kReformatAll);
    QueueNotification(instance, QDN_HEADERFOOTERPOSCHANGED, 0, 0);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
  }
  (void)RedrawControl(window, nullptr, instance);
  return rc;
}

// ---- breaks ----

namespace {

// A section has to begin a paragraph. Where one already begins, a further mark is needed too, or
// two sections would share one start.
bool NeedsParagraphMark(const CTextBlock* block, uint16_t offset) {
  return !IsParagraphStart(block, offset) || GetSectionStartingAt(block, offset) != 0;
}

int32_t CaretDocumentPosition(const CEditorInstance* instance) {
  return instance->caret.block != nullptr ? GetBlockStartPos(instance, instance->caret.block) + instance->caret.offset : 0;
}

}  // namespace

ErrorCode InsertSectionBreak(HWND window, CEditorInstance* instance, uint32_t start_flags, int32_t position) {
  const bool at_caret = position < 0;
  // A negative position stands for the caret; one past the end is drawn back to the document's
  // end.
  int32_t at = at_caret ? CaretDocumentPosition(instance) : std::min(position, instance->document_length);
  uint16_t offset = 0;
  CTextBlock* block = FindBlockAtPos(instance, at, &offset);
  if (block == nullptr) return kErrorApplySection;
  const bool in_table = GetTableHandleAtPos(block, offset, 1) != 0;
  if (in_table) {
    // The table is split before the position's row by a paragraph mark; the section begins
    // behind it, where the split leaves the caret.
    (void)SetSelectionNoRedraw(instance, GetBlockStartPos(instance, block) + GetRowStartPos(block, offset), 0);
    const uint32_t answer = SplitTableAtRow(window, instance, 1, kParagraphMark[0], 1);
    // The high 16 bits of the answer carry the error code, and 0 there means that the split
    // succeeded.
    if ((answer >> 16) != 0) return static_cast<ErrorCode>(answer >> 16);
    at = CaretDocumentPosition(instance);
    block = FindBlockAtPos(instance, at, &offset);
    if (block == nullptr) return kErrorApplySection;
  } else if (NeedsParagraphMark(block, offset)) {
    // Both ways insert a single mark, so the section begins one position later, and the block is
    // looked up again instead of being carried over the insertion.
    const ErrorCode rc = at_caret ? InsertPlainText(window, instance, kParagraphMark, 1)
                                  : InsertDeleteText(instance, block, offset, 1, kParagraphMark, true, 0);
    if (rc != kOk) return rc;
    ++at;
    block = FindBlockAtPos(instance, at, &offset);
    if (block == nullptr) return kErrorApplySection;
  }
  // A section that begins a block begins at the end of the block before it.
  if (offset == 0 && block->prev != nullptr) {
    block = block->prev;
    offset = block->length;
  }
  ErrorCode rc = InsertSectionEntry(block, offset, 0, nullptr, start_flags & kSectionStartBits, instance);
  if (rc != kOk) return rc;
  // The new entry shifts the section numbering of the blocks behind it, so the entries are brought
  // in line before the layout reads them.
  rc = SyncSectionsAcrossBlocks(instance, instance->first_block, false);
  if (rc != kOk) return rc;
  instance->layout_request_bits |= in_table ? kRequestFromPreviousParagraph : kRequestShiftFollowingBlocks;
  RequestLayoutAfterFormatChange(instance);
  if (!in_table) instance->behaviour_options |= kBehaviourMeasureExtents;
  // Covers the last position before the break and the first one behind it, so the reformatted
  // range touches both sections.
  const int32_t around[2] = {at - 1, at};
  (void)ReformatAndDisplay(window, nullptr, at_caret ? nullptr : around, instance,
                           at_caret ? kReformatChanged : kReformatRange);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
  return kOk;
}

// ---- entries ----

std::vector<SectionEntryPlace> CollectSectionEntries(const CEditorInstance* instance, uint16_t selector,
                                                     bool first_only) {
  std::vector<SectionEntryPlace> places;
  if (selector == kSelectedSections) {
    SelectionRange range{};
    (void)GetOrderedSelection(instance, &range, 0);
    if (range.block_a == nullptr || range.block_b == nullptr) return places;
    const bool empty = range.block_a == range.block_b && range.offset_a == range.offset_b;
    // A selection that ends exactly where a section begins does not include that section. An end
    // at offset 25 is looked up as 24, while an empty selection keeps its own offset.
    const int end_offset = empty || range.offset_b == 0 ? range.offset_b : range.offset_b - 1;
    bool inside = false;
    for (CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
      if (b->sections.items == nullptr) continue;
      const uint16_t from = b == range.block_a ? FindSectionAtPos(b->sections.items, range.offset_a, b->sections.count) : 1;
      if (b == range.block_a) inside = true;
      if (!inside) continue;
      const uint16_t to = b == range.block_b ? FindSectionAtPos(b->sections.items, end_offset, b->sections.count)
                                             : b->sections.count;
      for (uint16_t i = from; i <= to; ++i) places.push_back({b, i});
      if (b == range.block_b) break;
    }
    return places;
  }
  int before = 0;
  for (CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    for (uint16_t i = 1; i <= b->sections.count && b->sections.items != nullptr; ++i) {
      if (selector != kAllSections && i + before != selector) continue;
      places.push_back({b, i});
      if (first_only && selector != kAllSections) return places;
    }
    // The last section of a block goes on as entry 1 of the next, so each block adds one less than
    // its count. After a block with three entries the value is 2, and the next block's entry 1 is
    // again section 3.
    before += b->sections.count - 1;
  }
  return places;
}

int CountSections(const CEditorInstance* instance) {
  // The number of the section at the very end of the text is also the number of sections.
  if (instance->last_block == nullptr) return 0;
  return GetSectionNumberAtPos(instance, instance->last_block, instance->last_block->length);
}

}  // namespace qd
