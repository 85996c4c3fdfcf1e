// The openers of the two table dialogs: the table properties dialog over the cell attribute
// block of the selected cells (QDM_TABLEATTRDIALOG), and the insert table dialog that asks
// for a new table's size when an insertion gives none.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

struct TableAttributesOutcome {
  LRESULT answer;     // the dialog's answer: 0 failed, 1 cancelled, 2 confirmed; hosted its window
  uint32_t applied;   // after a modal OK: what applying the block answered (error << 16 | result)
  int16_t table;      // the store handle of the cells' table
};

// wParam: low word the measurement unit (255 the window's), high word 1 hosted.
TableAttributesOutcome OpenTableAttributesForSelection(HWND window, WPARAM wparam, CEditorInstance* instance,
                                                       ErrorCode* error);

struct TableSizeChoice {
  uint32_t rows;
  uint32_t columns;
  int32_t width;      // fixed column width, 0 to fit the available width
  uint8_t row_options;
  WCHAR* name;        // new[]; the caller owns it
};

enum class TableSizeAnswer { kChosen, kHosted, kNone };

// The insert table dialog with 4 rows and 5 columns at the insertion point's widths.
// kHosted: *hosted_window is the dialog, which inserts the table itself.
TableSizeAnswer AskTableSize(HWND window, CEditorInstance* instance, int32_t available, int32_t largest, bool hosted,
                             TableSizeChoice* choice, LRESULT* hosted_window);

}  // namespace qd
