// The table of contents dialog (template 34): the levels a table lists, page numbers and
// their alignment, the leader (new tables only), hyperlinks and the title. Modal it writes
// the choices into the caller's record; hosted it applies them itself: QDM_INSERTTOC for a
// new table, QDM_SETRANGEFIELD for the table being edited.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dialogs/open_dialog.h"
#include "fields/toc_build.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"

namespace qd {

enum TocControl : int {
  kTocFirstLevel = 11,
  kTocLastLevel = 12,
  kTocLeader = 13,
  kTocTitle = 21,
  kTocPageNumbers = 41,
  kTocRightAligned = 42,
  kTocHyperlinks = 43,
};


#pragma pack(push, 1)
struct TocDialogValues {
  DialogHeader header;
  uint16_t first_level;  // 1 to 10
  uint16_t last_level;   // 1 to 10
  uint8_t leader;        // 0 none, 1 dots, 2 middle dots, 3 hyphens, 4 underscores (new tables)
  uint8_t padding1;
  uint16_t options;      // kTocHyperlinkOption, kTocPageNumberOption, kTocRightAlignOption
  uint8_t padding2[2];
  BSTR title;            // replaced on OK, the old one freed
  uint16_t id;           // the table's field id, 0 for a new table
};
#pragma pack(pop)
static_assert(offsetof(TocDialogValues, first_level) == sizeof(DialogHeader) &&
              offsetof(TocDialogValues, leader) == sizeof(DialogHeader) + 4 &&
              offsetof(TocDialogValues, options) == sizeof(DialogHeader) + 6 &&
              offsetof(TocDialogValues, title) == sizeof(DialogHeader) + 10 &&
              offsetof(TocDialogValues, id) == sizeof(DialogHeader) + 18);

INT_PTR CALLBACK TOCInsertDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT OpenTocDialog(TocDialogValues* values);

}  // namespace qd
