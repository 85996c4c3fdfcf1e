// PageInfoRecord: what QDM_GETPAGEINFO writes about one page of the page view.
//
// 50 bytes, packed; the first two bytes stay as the caller set them. Rectangles are in
// document twips: the page's edges, then its text area's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qd {

#pragma pack(push, 1)
struct PageInfoRecord {
  uint16_t caller_field;
  int32_t section;          // document-wide section number of the page's first character
  int32_t page_in_section;
  int32_t first_position;   // document position of the page's first character
  int32_t char_count;       // to the next page's first character, or to the document end
  int32_t page_rect[4];     // left, top, right, bottom
  int32_t text_rect[4];
};
#pragma pack(pop)
static_assert(sizeof(PageInfoRecord) == 50);
static_assert(offsetof(PageInfoRecord, section) == 2);
static_assert(offsetof(PageInfoRecord, page_in_section) == 6);
static_assert(offsetof(PageInfoRecord, first_position) == 10);
static_assert(offsetof(PageInfoRecord, char_count) == 14);
static_assert(offsetof(PageInfoRecord, page_rect) == 18);
static_assert(offsetof(PageInfoRecord, text_rect) == 34);

}  // namespace qd
