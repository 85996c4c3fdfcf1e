// The caret as it stood before an undo. During the undo the control sends no notifications
// of its own; afterwards the saved state is compared with the new one and the caret notices
// a host would have seen are queued in one go.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

struct UndoCaretState {
  int32_t caret_x;
  int32_t caret_y;
  int32_t anchor_x;
  int32_t anchor_y;
  const CTextBlock* caret_block;  // compared only: the undo may have freed it
  uint16_t caret_offset;
  uint16_t line_paragraph;
  uint16_t line_page;
  uint16_t section;
  uint16_t field_id;
  int32_t caret_position;  // document position, for the range fields the caret left
};

void SaveCaretState(const CEditorInstance* instance, UndoCaretState* state);
void NotifyCaretStateChanges(HWND window, CEditorInstance* instance, const UndoCaretState& saved);

}  // namespace qd
