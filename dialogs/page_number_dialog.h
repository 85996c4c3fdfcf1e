// The page number format dialog (template 22): page number or number of pages, the number
// format, and whether the numbering continues from the previous section or starts at a
// number. Modal it works on the caller's record; hosted on a copy that applies the field's
// type and value with QDM_SETFIELDTYPEDATA, and a changed continue choice to the section.
#pragma once

#include <cstdint>

#include "dialogs/open_dialog.h"
#include "qdwin/windows.h"

namespace qd {

enum PageNumberControl : int {
  kPageNumberFormats = 11,
  kPageNumberStart = 21,
  kPageNumberShowNumber = 31,
  kPageNumberShowCount = 32,
  kPageNumberContinue = 33,
  kPageNumberStartAt = 34,
  kPageNumberSpin = 41,
};

#pragma pack(push, 1)
struct PageNumberDialogValues {
  DialogHeader header;
  uint16_t number_format;       // 3 to 7, the list numbering types
  uint32_t start_number;        // 1 to 65535
  int32_t continue_numbering;   // 1 continue from the previous section, 0 start at the number
  int32_t show_page_number;     // 1 the page number, 0 the number of pages
  uint16_t field_id;            // the field a hosted dialog applies to
  int32_t section;              // the section a hosted dialog tells a changed continue choice
  int32_t continue_at_start;    // the dialog's own: the continue choice it opened with
};
#pragma pack(pop)

INT_PTR CALLBACK PageNumberDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT OpenPageNumberDialog(PageNumberDialogValues* values);

}  // namespace qd
