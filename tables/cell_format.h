// CellFormat: the interned frame, margin, background, alignment and row options of a cell,
// and CellDescription, the record through which new cells are made.
//
// Both are packed as they cross interfaces and files; cell formats compare byte for byte in
// their store, so they are always built zero-filled.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qd {

#pragma pack(push, 1)
struct CellFormat {
  int16_t borders[4];  // left, top, right, bottom frame line widths, twips
  int16_t margins[4];  // left, top, right, bottom
  uint32_t background;
  uint8_t vertical_alignment;  // 0 top, 1 centred, 2 bottom
  uint8_t row_options;         // kRowMayBreak, kRowKeepTogether, kRowNoHeader, kRowHeader
  int16_t minimum_height;      // 0 automatic
  uint32_t border_colors[4];
};
static_assert(sizeof(CellFormat) == 40);
static_assert(offsetof(CellFormat, background) == 16 && offsetof(CellFormat, minimum_height) == 22);

struct CellDescription {
  int32_t x;
  int32_t width;
  uint16_t merge_flags;
  uint8_t value_type;
  CellFormat format;
};
static_assert(sizeof(CellDescription) == 51);
#pragma pack(pop)

constexpr int kLeft = 0, kTop = 1, kRight = 2, kBottom = 3;

constexpr uint8_t kRowMayBreak = 1;
constexpr uint8_t kRowKeepTogether = 2;
constexpr uint8_t kRowNoHeader = 4;
constexpr uint8_t kRowHeader = 8;

constexpr uint32_t kColorAutomatic = 0x40000000;
constexpr uint32_t kColorShowThrough = 0x50000000;
constexpr uint32_t kColorNone = 0x60000000;

constexpr uint8_t kValueText = 0;
constexpr uint8_t kValueNumber = 1;

// Left plus right frame and margin: what a cell's text loses of its width.
inline int32_t HorizontalFrame(const CellFormat& f) {
  return int32_t{f.borders[kLeft]} + f.borders[kRight] + f.margins[kLeft] + f.margins[kRight];
}

}  // namespace qd
