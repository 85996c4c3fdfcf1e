// The value record the table of contents dialog edits: the levels, leader, options and title
// of a new table, or of the table being edited (its id, 0 for a new one).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dialogs/open_dialog.h"

namespace qd {

#pragma pack(push, 1)
struct TocDialogValues {
  DialogHeader header;
  uint16_t first_level;
  uint16_t last_level;
  uint8_t leader;
  uint8_t padding1;
  uint16_t options;
  uint8_t padding2[2];
  WCHAR* title;  // BSTR; the dialog replaces it on OK and frees the old one
  uint16_t table_id;
};
#pragma pack(pop)
static_assert(offsetof(TocDialogValues, first_level) == sizeof(DialogHeader) &&
              offsetof(TocDialogValues, leader) == sizeof(DialogHeader) + 4 &&
              offsetof(TocDialogValues, options) == sizeof(DialogHeader) + 6 &&
              offsetof(TocDialogValues, title) == sizeof(DialogHeader) + 10 &&
              offsetof(TocDialogValues, table_id) == sizeof(DialogHeader) + 18);

}  // namespace qd
