// The insert table dialog (template 24): the number of columns and rows, a column width
// fitted to the available width or fixed, the header row and row breaking options and a
// descriptive text. Modal it works on the caller's record; hosted on a copy, and its OK
// inserts the table itself with QDM_INSERTTABLE in mode 3.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dialogs/open_dialog.h"
#include "qdwin/windows.h"

namespace qd {

enum InsertTableControl : int {
  kInsertColumns = 21,
  kInsertRows = 22,
  kInsertWidth = 23,
  kInsertDescription = 24,
  kInsertAutoFit = 31,
  kInsertFixed = 32,
  kInsertColumnsUpDown = 41,
  kInsertRowsUpDown = 42,
  kInsertWidthUpDown = 43,
  kInsertHeaderRow = 44,
  kInsertMayBreak = 45,
  kInsertUnitLabel = 71,
};

#pragma pack(push, 1)
struct InsertTableDialogRecord {
  DialogHeader header;
  int32_t unit;            // 1 mm, 2 inches, otherwise cm
  uint16_t rows;
  uint16_t columns;
  int32_t fixed_width;     // twips; 0 fits the columns into the available width
  int32_t smallest_width;  // of a column, twips
  uint8_t row_flags;       // 0x1 may break, 0x2 may not, 0x4 no header row, 0x8 header row
  uint8_t padding[3];
  int32_t available_width;
  int32_t largest_width;   // of all columns together
  uint8_t padding2[4];
  WCHAR* text;  // the descriptive text the dialog made (GlobalAlloc); the caller frees it after a modal OK
};
#pragma pack(pop)
static_assert(sizeof(InsertTableDialogRecord) == 80);
static_assert(offsetof(InsertTableDialogRecord, rows) == 44 && offsetof(InsertTableDialogRecord, fixed_width) == 48);
static_assert(offsetof(InsertTableDialogRecord, row_flags) == 56);
static_assert(offsetof(InsertTableDialogRecord, available_width) == 60);
static_assert(offsetof(InsertTableDialogRecord, text) == 72);

INT_PTR CALLBACK TableInsertDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT OpenInsertTableDialog(InsertTableDialogRecord* values);

}  // namespace qd
