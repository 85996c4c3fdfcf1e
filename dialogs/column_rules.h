// The column rules of the page setup dialog, over a public section record whose n column
// widths and n - 1 gaps follow its 104 bytes when n is above 1 (-1 entries are mixed). The
// columns page and the margins page's final check share them.
//
// What stays true: a record with n > 1 columns lives in a global block of at least
// 100 + 8n bytes; growing the count may move the block, and the caller's slot is updated.
#pragma once

#include <cstdint>

#include "format/section_format.h"
#include "qdwin/windows.h"

namespace qd {

inline constexpr uint32_t kColumnsEqual = 0x20;
inline constexpr uint32_t kColumnsOneByOne = 0x40;

// The widths (n of them), then the gaps (n - 1); null with fewer than 2 columns.
int32_t* ColumnValues(SectionFormat* record);
const int32_t* ColumnValues(const SectionFormat* record);
constexpr size_t ColumnBlockBytes(int columns) { return 100 + 8 * static_cast<size_t>(columns); }

// Every width (text width - spacing x (n - 1)) / n, every gap the spacing.
void SetEqualColumnValues(SectionFormat* record, int32_t text_width, int32_t spacing);

// For widths set one by one and more than one column: when the widths and gaps (mixed ones
// skipped) exceed the text width, the last column gives up the excess. False when it would
// fall below the smallest width or is mixed; the record is unchanged then.
bool FitColumnsToTextWidth(SectionFormat* record, int32_t text_width, int32_t smallest);

enum class ColumnPreset { kNone, kOne, kTwo, kThree, kLeft, kRight };
enum class CountChange { kDone, kTooNarrow, kNoRoom };
// A preset or a typed count (preset kNone: the kind stays; n 0 keeps the count). kTooNarrow:
// made, but the new widths are below the smallest; kNoRoom: the block could not grow and
// nothing changed.
CountChange ChangeColumnCount(SectionFormat** slot, ColumnPreset preset, int n, int32_t text_width, int32_t spacing,
                              int32_t smallest);

// A typed width or gap with equal widths: the other kind of value follows, all alike.
void SetEqualColumnWidth(SectionFormat* record, int32_t width, int32_t text_width);
void SetEqualColumnGap(SectionFormat* record, int32_t gap, int32_t text_width);
// A typed width of column j (from 0) set one by one: the columns after it share the rest.
void SetColumnWidthAt(SectionFormat* record, int j, int32_t width, int32_t text_width);
// A typed gap k (from 0): the column right of it takes the difference.
void SetColumnGapAt(SectionFormat* record, int k, int32_t gap);

}  // namespace qd
