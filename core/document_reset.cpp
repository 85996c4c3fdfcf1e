#include "core/document_reset.h"

#include "store/insert_delete.h"
#include "store/text_block.h"

namespace qd {

ErrorCode ResetDocument(HWND /*window*/, CEditorInstance* instance) {
  CTextBlock* first = instance->first_block;
  if (!first) return kOk;
  ErrorCode last = kOk;
  while (first->next) {
    CTextBlock* next = first->next;
    instance->document_length -= next->length;
    const ErrorCode rc = DeleteTextBlock(instance, next, true);
    if (rc != kOk) last = rc;
  }
  if (first->length > 0) {
    const ErrorCode rc = InsertDeleteText(instance, first, first->length, -static_cast<int>(first->length), nullptr, true, 0);
    if (rc != kOk) return rc;
  }
  CaretPosition caret = instance->caret;
  caret.block = first;
  caret.offset = 0;
  caret.line = 1;
  instance->caret = caret;
  AnchorPosition anchor = instance->anchor;
  anchor.block = first;
  anchor.offset = 0;
  instance->anchor = anchor;
  LastCaretState previous = instance->last_caret;
  previous.block = first;
  previous.offset = 0;
  instance->last_caret = previous;
  instance->scroll_x = 0;
  instance->scroll_y = 0;
  return last;
}

}  // namespace qd
