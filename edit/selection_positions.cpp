#include "edit/selection_positions.h"

#include "core/editor_instance.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

int32_t DocumentPosition(const CEditorInstance* instance, const CTextBlock* block, uint16_t offset) {
  if (!block) return 0;
  return GetBlockStartPos(instance, block) + offset;
}

int32_t Clamp(const CEditorInstance* instance, int32_t position) {
  return position < 0 || position > instance->document_length ? instance->document_length : position;
}

}  // namespace

void GetSelectionPositions(const CEditorInstance* instance, SelectionPositions* positions) {
  const CaretPosition caret = instance->caret;
  const AnchorPosition anchor = instance->anchor;
  positions->caret = DocumentPosition(instance, caret.block, caret.offset);
  positions->anchor = DocumentPosition(instance, anchor.block, anchor.offset);
  positions->caret_cell = caret.cell;
  positions->anchor_cell = anchor.cell;
}

int SetSelectionRange(HWND /*window*/, CEditorInstance* instance, int32_t caret_position, int32_t anchor_position) {
  uint16_t caret_offset = 0;
  uint16_t anchor_offset = 0;
  CTextBlock* caret_block = FindBlockAtPos(instance, Clamp(instance, caret_position), &caret_offset);
  CTextBlock* anchor_block = FindBlockAtPos(instance, Clamp(instance, anchor_position), &anchor_offset);
  if (!caret_block || !anchor_block) return 0;
  CaretPosition caret = instance->caret;
  caret.block = caret_block;
  caret.offset = caret_offset;
  caret.cell = 0;
  instance->caret = caret;
  AnchorPosition anchor = instance->anchor;
  anchor.block = anchor_block;
  anchor.offset = anchor_offset;
  anchor.cell = 0;
  instance->anchor = anchor;
  return 1;
}

void PlaceSelectionAtDocumentStart(CEditorInstance* instance) {
  CTextBlock* first = instance->first_block;
  CaretPosition caret = {};
  caret.block = first;
  caret.line = 1;
  caret.x = -1;
  caret.y = -1;
  instance->caret = caret;
  AnchorPosition anchor = {};
  anchor.block = first;
  anchor.x = -1;
  anchor.y = -1;
  instance->anchor = anchor;
  LastCaretState last = {};
  last.block = first;
  last.page = 1;
  last.section = 1;
  last.line = 1;
  instance->last_caret = last;
}

}  // namespace qd
