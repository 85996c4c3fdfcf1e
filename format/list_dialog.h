// The bullets and numbering dialog as the list messages open it: the 1880-byte list change
// record that carries the selection's list settings and the ten level records to the dialog,
// and the road from the dialog's answer to the list change.
//
// What stays true: the record is zero-filled fixed memory owned by the opener, freed on
// every way out; its text fields are terminated inside their widths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "format/list_attributes.h"
#include "format/list_levels.h"
#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct ListDialogHeader {
  int16_t language;
  HANDLE text_source;  // resource module, or the text callback for language 20000
  HWND owner;
  int32_t hosted;
  int32_t host_setting;
  int32_t resolution;  // 0: the dialog window's own
};
struct ListChangeRecord {
  ListDialogHeader header;
  int16_t kind;  // 1 none, 2 bullets, 4 numbered; ORed over a mixed selection
  ListAttributes record;
  ListAttributes levels[kListLevelRecords];
  uint8_t unused[2];
  RECT text_area;  // twips
  int32_t unit;    // 1 millimetres, 2 inches, 3 centimetres
};
#pragma pack(pop)
static_assert(sizeof(ListDialogHeader) == 30);
static_assert(sizeof(ListChangeRecord) == 1880);
static_assert(offsetof(ListChangeRecord, kind) == 30 && offsetof(ListChangeRecord, record) == 32 &&
              offsetof(ListChangeRecord, levels) == 198 && offsetof(ListChangeRecord, text_area) == 1860 &&
              offsetof(ListChangeRecord, unit) == 1876);

inline constexpr ErrorCode kErrorListDialogRecord = 0x1481;

// A zero-filled fixed block with the header values, the text area and the unit; null when
// memory or the text area is missing.
[[nodiscard]] HGLOBAL AllocListChangeRecord(HWND window, CEditorInstance* instance);
// The selection's kinds, its common record (defaults where it has no list, no bullets or no
// numbers) and the level records.
[[nodiscard]] ErrorCode FillListChangeRecord(CEditorInstance* instance, ListChangeRecord* record);
// QDM_LISTDIALOG: the dialog's result; a confirmed modal dialog's choice is applied (2 or 1).
// Errors are thrown for the family's handler.
LRESULT OpenListDialog(HWND window, CEditorInstance* instance, WPARAM wparam);

}  // namespace qd
