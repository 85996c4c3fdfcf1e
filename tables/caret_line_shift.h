// The caret point of a layout pass is taken from the caret's line when that line is laid
// out; a row's pagination or alignment may move the line afterwards, and the point must go
// with it.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LayoutPass;

class CaretLineShift {
 public:
  // Notes where the caret's line stands now, when the pass has placed the caret in this
  // block's lines up to last_line.
  CaretLineShift(const CEditorInstance* instance, const CTextBlock* block, int32_t last_line, LayoutPass* pass);
  // Moves the pass's caret point by as much as its line moved since.
  void Report() const;

 private:
  const CTextBlock* block_ = nullptr;
  LayoutPass* pass_ = nullptr;
  int32_t line_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
};

}  // namespace qd
