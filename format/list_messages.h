// The list messages: reading the merged list settings of the selection, setting a list kind
// with a record, and the 26-byte list format record that the short messages carry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "format/list_attributes.h"
#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct ListFormatRecord {
  uint16_t reserved;
  int16_t level;
  int16_t number_position;
  int16_t text_position;
  uint8_t separator;
  int16_t numbering_type;
  uint16_t list_flags;
  int16_t start_number;
  uint16_t prefix_char;
  uint16_t suffix_char;
  uint8_t bullet_char;
  int16_t bullet_size;
  uint8_t reserved2[4];
};
#pragma pack(pop)
static_assert(sizeof(ListFormatRecord) == 26);
static_assert(offsetof(ListFormatRecord, separator) == 8 && offsetof(ListFormatRecord, numbering_type) == 9);
static_assert(offsetof(ListFormatRecord, prefix_char) == 15 && offsetof(ListFormatRecord, bullet_char) == 19);
static_assert(offsetof(ListFormatRecord, bullet_size) == 20);

bool IsListMessage(UINT message);
// The merged record and the ORed kinds of the selection; 0 with *error on failure.
int GetSelectionListAttributes(CEditorInstance* instance, ListAttributes* record, ErrorCode* error);
// Applies a list kind (1, 2, 4 or 8) with its record to the selected paragraphs, carries it
// along the list, renumbers and lays out; with `remember` the record's settings become the
// window's defaults. 2 changed, 1 unchanged, 0 for an unknown kind; errors are thrown.
LRESULT ApplyListKind(HWND window, CEditorInstance* instance, int kind, ListAttributes record, bool remember);
// Answers a list message; errors are thrown as ErrorException for the family's handler.
LRESULT HandleListMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance);

}  // namespace qd
