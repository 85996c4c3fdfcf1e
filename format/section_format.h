// SectionFormat: the interned page format of one section (lengths in twips).
//
// The record is laid out like the public 104-byte section record, except that offsets 4 and
// 8 hold the text width and height (page size = text size + margins) and offset 56 holds the
// owned column array: with more than one column of explicit widths, n widths then n - 1 gaps
// (2n - 1 values); null otherwise. The section format table owns the arrays of its entries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qd {

#pragma pack(push, 1)
struct SectionFormat {
  uint32_t flags;  // 0x20 equal / 0x40 explicit columns, 0x100 same page, 0x200 new page, ...
  int32_t text_width;
  int32_t text_height;
  int32_t margins[4];  // left, top, right, bottom
  int32_t header_distance;
  int32_t first_header_distance;
  int32_t footer_distance;
  int32_t first_footer_distance;
  uint16_t columns;
  int16_t separator_width;
  uint32_t separator_color;
  int32_t column_gap;
  int32_t* column_array;
  int16_t border_widths[4];     // left, top, right, bottom
  int16_t border_distances[4];  // left, top, right, bottom
  uint32_t border_colors[4];    // left, top, right, bottom
  uint32_t border_flags;
  uint32_t reserved;
};
static_assert(sizeof(SectionFormat) == 104);
static_assert(offsetof(SectionFormat, text_width) == 4 && offsetof(SectionFormat, margins) == 12);
static_assert(offsetof(SectionFormat, header_distance) == 28);
static_assert(offsetof(SectionFormat, columns) == 44 && offsetof(SectionFormat, separator_color) == 48);
static_assert(offsetof(SectionFormat, column_gap) == 52 && offsetof(SectionFormat, column_array) == 56);
static_assert(offsetof(SectionFormat, border_widths) == 64);
static_assert(offsetof(SectionFormat, border_distances) == 72);
static_assert(offsetof(SectionFormat, border_colors) == 80);
static_assert(offsetof(SectionFormat, border_flags) == 96);
#pragma pack(pop)

enum SectionMargin { kMarginLeft = 0, kMarginTop = 1, kMarginRight = 2, kMarginBottom = 3 };

constexpr uint32_t kSectionEqualColumns = 0x20;
constexpr uint32_t kSectionExplicitColumns = 0x40;
constexpr uint32_t kSectionSamePage = 0x100;
constexpr uint32_t kSectionNewPage = 0x200;
constexpr uint32_t kSectionStartBits = 0x300;

// The number of values of an explicit column array: n widths and n - 1 gaps.
constexpr int ColumnArrayLength(int columns) { return 2 * columns - 1; }

inline int32_t PageHeight(const SectionFormat& format) {
  return format.text_height + format.margins[kMarginTop] + format.margins[kMarginBottom];
}
inline int32_t PageWidth(const SectionFormat& format) {
  return format.text_width + format.margins[kMarginLeft] + format.margins[kMarginRight];
}

// The default section: A4 portrait text area with 2 cm margins, one column.
void InitDefaultSectionFormat(SectionFormat* format);

}  // namespace qd
