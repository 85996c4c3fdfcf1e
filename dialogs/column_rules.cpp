/*
 * Keeps the column widths and gaps of a section record consistent while the count, a width or a
 * gap is edited. The values sit directly behind the record as n widths and then n - 1 gaps, and
 * the functions reach them through ColumnValues, which gives null below two columns. Changing the
 * count comes first, since it sizes the block and fills in equal values that the two-column
 * presets then adjust. The single-value edits rely on a block that is already large enough.
 */
#include "dialogs/column_rules.h"

#include <algorithm>

namespace qd {
namespace {

// Marks an entry without one common value. It must be kept out of sums, where it would count as a
// width of -1.
constexpr int32_t kMixed = -1;

// Three columns mean 2 x 3 - 1 = 5 entries. The sum is 64 bits wide so that large entries cannot
// overflow it.
int64_t SumOfValues(const SectionFormat* record) {
  const int n = record->columns;
  const int32_t* v = ColumnValues(record);
  int64_t sum = 0;
  for (int i = 0; v != nullptr && i < 2 * n - 1; ++i) {
    if (v[i] != kMixed) sum += v[i];
  }
  return sum;
}

}  // namespace

// Adding 1 to the record pointer skips the whole header, so entry 0 is the first width and entry n
// the first gap.
int32_t* ColumnValues(SectionFormat* record) {
  if (record == nullptr || record->columns < 2) return nullptr;
  return reinterpret_cast<int32_t*>(record + 1);
}

const int32_t* ColumnValues(const SectionFormat* record) {
  if (record == nullptr || record->columns < 2) return nullptr;
  return reinterpret_cast<const int32_t*>(record + 1);
}

// The division drops any remainder: 9360 with spacing 720 gives three widths of (9360 - 1440) / 3
// = 2640. Only the values are written; column_gap and the flags stay as they were.
void SetEqualColumnValues(SectionFormat* record, int32_t text_width, int32_t spacing) {
  const int n = record->columns;
  int32_t* v = ColumnValues(record);
  if (v == nullptr) return;
  const int32_t width = (text_width - spacing * (n - 1)) / n;
  for (int i = 0; i < n; ++i) v[i] = width;
  for (int i = 0; i < n - 1; ++i) v[n + i] = spacing;
}

bool FitColumnsToTextWidth(SectionFormat* record, int32_t text_width, int32_t smallest) {
  if ((record->flags & kColumnsOneByOne) == 0 || record->columns < 2) return true;
  const int64_t excess = SumOfValues(record) - text_width;
  if (excess <= 0) return true;
  int32_t& last = ColumnValues(record)[record->columns - 1];
  // The difference is taken in 64 bits before the cast below, so a huge excess fails this test
  // instead of wrapping round.
  if (last == kMixed || last - excess < smallest) return false;
  last = static_cast<int32_t>(last - excess);
  return true;
}

CountChange ChangeColumnCount(SectionFormat** slot, ColumnPreset preset, int n, int32_t text_width, int32_t spacing,
                              int32_t smallest) {
  SectionFormat* record = *slot;
  // Without a preset the present kind survives to the end; a preset replaces it in the switch.
  uint32_t kind = record->flags & (kColumnsEqual | kColumnsOneByOne);
  switch (preset) {
    case ColumnPreset::kOne:
      n = 1;
      kind = kColumnsEqual;
      break;
    case ColumnPreset::kTwo:
      n = 2;
      kind = kColumnsEqual;
      break;
    case ColumnPreset::kThree:
      n = 3;
      kind = kColumnsEqual;
      break;
    case ColumnPreset::kLeft:
    case ColumnPreset::kRight:
      n = 2;
      kind = kColumnsOneByOne;
      break;
    case ColumnPreset::kNone:
      if (n <= 0) n = record->columns;
      break;
  }
  CountChange result = CountChange::kDone;
  if (n > 0 && n != record->columns) {
    // The 104 header bytes plus four for each of the 2n - 1 values make 100 + 8n, so 124 for three
    // columns. The block only grows; a lower count keeps its size.
    if (n > 1 && GlobalSize(GlobalHandle(record)) < ColumnBlockBytes(n)) {
      // The block may move; the caller reads the slot back.
      HGLOBAL grown = GlobalReAlloc(GlobalHandle(record), ColumnBlockBytes(n), GMEM_MOVEABLE);
      if (grown == nullptr) return CountChange::kNoRoom;
      // The returned handle is used as the address, which holds for a block allocated as fixed
      // memory. On failure the old block is still valid, and nothing has been written to it yet.
      record = static_cast<SectionFormat*>(grown);
      *slot = record;
    }
    // SetEqualColumnValues reads the count from the record, so it has to be stored first.
    record->columns = static_cast<uint16_t>(n);
    const int32_t width = (text_width - spacing * (n - 1)) / n;
    SetEqualColumnValues(record, text_width, spacing);
    if (width < smallest) result = CountChange::kTooNarrow;
  }
  // With two columns the gap is entry 2. Choosing a preset on an existing pair keeps that gap; a
  // mixed one falls back to the spacing. For 9360 and gap 720 the left preset gives 2880 and 5760.
  if (int32_t* v = ColumnValues(record); v != nullptr && n == 2) {
    const int32_t gap = v[2] != kMixed ? v[2] : spacing;
    if (preset == ColumnPreset::kTwo) v[0] = v[1] = (text_width - gap) / 2;
    if (preset == ColumnPreset::kLeft || preset == ColumnPreset::kRight) {
      const int32_t narrow = (text_width - gap) / 3;
      v[0] = preset == ColumnPreset::kLeft ? narrow : 2 * narrow;
      v[1] = preset == ColumnPreset::kLeft ? 2 * narrow : narrow;
    }
  }
  if (n > 0) record->columns = static_cast<uint16_t>(n);
  record->flags = (record->flags & ~(kColumnsEqual | kColumnsOneByOne)) | kind;
  return result;
}

void SetEqualColumnWidth(SectionFormat* record, int32_t width, int32_t text_width) {
  const int n = record->columns;
  int32_t* v = ColumnValues(record);
  if (v == nullptr) return;
  // The null test above guarantees n of at least 2, so the divisor is not 0. Two widths of 5000 in
  // 9360 would leave -640, stored as a gap of 0.
  const int32_t gap = std::max<int32_t>(0, (text_width - width * n) / (n - 1));
  for (int i = 0; i < n; ++i) v[i] = std::max<int32_t>(0, width);
  for (int i = 0; i < n - 1; ++i) v[n + i] = gap;
  record->column_gap = gap;
}

void SetEqualColumnGap(SectionFormat* record, int32_t gap, int32_t text_width) {
  const int n = record->columns;
  int32_t* v = ColumnValues(record);
  if (v == nullptr) return;
  const int32_t width = std::max<int32_t>(0, (text_width - (n - 1) * gap) / n);
  for (int i = 0; i < n; ++i) v[i] = width;
  for (int i = 0; i < n - 1; ++i) v[n + i] = std::max<int32_t>(0, gap);
  record->column_gap = std::max<int32_t>(0, gap);
}

void SetColumnWidthAt(SectionFormat* record, int j, int32_t width, int32_t text_width) {
  const int n = record->columns;
  int32_t* v = ColumnValues(record);
  if (v == nullptr || j < 0 || j >= n) return;
  v[j] = width;
  // The last column has nothing to its right to absorb the change, so the total may now exceed the
  // text width, which FitColumnsToTextWidth can correct.
  if (j == n - 1) return;
  int64_t rest = text_width;
  for (int i = 0; i <= j; ++i) rest -= v[i] != kMixed ? v[i] : 0;
  for (int i = 0; i < n - 1; ++i) rest -= v[n + i] != kMixed ? v[n + i] : 0;
  // Text 9360, gaps of 720 and a first width of 3000 leave 4920, so two later columns get 2460
  // each. An overfull line leaves them 0.
  const int32_t share = static_cast<int32_t>(std::max<int64_t>(0, rest / (n - 1 - j)));
  for (int i = j + 1; i < n; ++i) v[i] = share;
}

void SetColumnGapAt(SectionFormat* record, int k, int32_t gap) {
  const int n = record->columns;
  int32_t* v = ColumnValues(record);
  if (v == nullptr || k < 0 || k >= n - 1) return;
  int32_t& old = v[n + k];
  int32_t& right = v[k + 1];
  // Going from gap 720 to 1000 beside a width of 3000 leaves 2720, so the total is unchanged until
  // the width reaches 0. With either value mixed there is nothing to trade and only the gap is
  // stored.
  if (old != kMixed && right != kMixed) right = std::max<int32_t>(0, right + old - gap);
  old = gap;
}

}  // namespace qd
