// The memo of a line layout scope.
#include "layout/line_layout_scope.h"

#include "format/paragraph_format.h"
#include "layout/text_measuring.h"
#include "store/paragraph_format_pool.h"

namespace qd {

namespace {

struct LineLayoutMemo {
  // Number of live scopes; at 0 nothing is remembered.
  int depth = 0;
  bool format_held = false;
  uint16_t format_id = 0;
  ParagraphFormat format{};
  HDC signature_ic = nullptr;  // null: no signature held
  uint64_t signature = 0;
};

// The process's one memo; guarded by the component lock (see the header).
LineLayoutMemo& Memo() {
  static LineLayoutMemo memo;
  return memo;
}

}  // namespace

LineLayoutScope::LineLayoutScope() { ++Memo().depth; }

LineLayoutScope::~LineLayoutScope() {
  LineLayoutMemo& memo = Memo();
  // An inner scope leaves the memo as it is, because the outer layout still relies on it.
  if (--memo.depth > 0) return;
  memo.depth = 0;
  memo.format_held = false;
  memo.signature_ic = nullptr;
}

void ReadParagraphFormatOfId(uint16_t id, ParagraphFormat* format) {
  LineLayoutMemo& memo = Memo();
  // The depth test makes a call outside a scope read the pool each time.
  if (memo.depth > 0 && memo.format_held && memo.format_id == id) {
    *format = memo.format;
    return;
  }
  // The defaults go in first because the result of the pool read below is ignored.
  InitDefaultParagraphFormat(format, false);
  (void)GetParagraphFormat(id, format);
  if (memo.depth > 0) {
    memo.format_held = true;
    memo.format_id = id;
    memo.format = *format;
  }
}

uint64_t LineLayoutSignature(HDC ic) {
  LineLayoutMemo& memo = Memo();
  // A null signature_ic means that nothing is held, so a null ic must not match it and get an old
  // signature back.
  if (memo.depth > 0 && memo.signature_ic == ic && ic != nullptr) return memo.signature;
  const uint64_t signature = MeasureContextSignature(ic);
  if (memo.depth > 0) {
    memo.signature_ic = ic;
    memo.signature = signature;
  }
  return signature;
}

}  // namespace qd
