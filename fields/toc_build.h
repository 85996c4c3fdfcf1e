// Building a table of contents: the headings of a level range, listed one paragraph each in a
// hidden helper editor window with their own styles, links and page numbers, then inserted at
// the caret as a native image and covered by a table-of-contents range field.
#pragma once

#include <cstdint>
#include <string>

#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Results of the table-of-contents messages.
constexpr LRESULT kTocNothing = 0;
constexpr LRESULT kTocNoHeadings = 1;
constexpr LRESULT kTocBuilt = 2;

// The options of a table: links to targets, page numbers, page numbers at a right tab.
constexpr uint16_t kTocHyperlinkOption = 1;
constexpr uint16_t kTocPageNumberOption = 2;
constexpr uint16_t kTocRightAlignOption = 4;

// The settings of one table, as the field keeps them.
struct TocRequest {
  int first_level = 1;
  int last_level = 2;
  int leader = 1;
  uint16_t options = 6;
  int16_t entry_flags = 1;
  COLORREF colour = 0;
  uint8_t percent = 60;
  std::u16string title;
};

TocRequest TocRequestFromSettings(const TocSettings& settings);
// The field's extra value: options << 16 | last << 8 | first.
uint32_t TocExtraValue(const TocRequest& request);

// Builds and inserts the table; kTocBuilt with *id the new table's id, kTocNoHeadings, or
// kTocNothing. Failures are thrown.
LRESULT BuildAndInsertToc(HWND window, CEditorInstance* instance, const TocRequest& request, uint16_t* id);

// Rebuilds the table with the id from the settings its field keeps; kTocNothing when there is
// no such table.
LRESULT UpdateToc(HWND window, CEditorInstance* instance, uint16_t table);

// The target name of the n-th listed heading of table t.
std::u16string TocTargetName(uint16_t table, int n);

}  // namespace qd
