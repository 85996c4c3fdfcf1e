#include "tables/cell_separators.h"

#include <vector>

#include "core/module_state.h"
#include "store/insert_delete.h"
#include "store/text_block.h"

namespace qd {

int PrepareFormulaInput(WCHAR* text, int length, WCHAR decimal_separator, WCHAR thousands_separator) {
  const bool comma_decimal = decimal_separator == u',';
  const WCHAR dropped = comma_decimal ? thousands_separator : WCHAR{u','};
  int kept = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] == dropped && !(comma_decimal && dropped == u',')) continue;
    text[kept++] = comma_decimal && text[i] == u',' ? WCHAR{u'.'} : text[i];
  }
  return kept;
}

bool SwapSeparatorsInText(WCHAR* text, int length, WCHAR decimal_separator) {
  // Only a comma decimal separator swaps: under '.' the text already reads as a number,
  // whatever the thousands separator is.
  if (decimal_separator != u',') return false;
  bool digit = false;
  for (int i = 0; i < length && !digit; ++i) digit = text[i] >= u'0' && text[i] <= u'9';
  if (!digit) return false;
  for (int i = 0; i < length; ++i) {
    if (text[i] == u'.') {
      text[i] = u',';
    } else if (text[i] == u',') {
      text[i] = u'.';
    }
  }
  return true;
}

bool SwapDecimalSeparators(CEditorInstance* instance, CTextBlock* block, int index) {
  const CellRecord& cell = block->cells[static_cast<uint32_t>(index - 1)];
  if (cell.last <= cell.first) return false;
  const int from = cell.first - 1;
  const int length = cell.last - cell.first;
  std::vector<WCHAR> text(block->chars() + from, block->chars() + from + length);
  if (!SwapSeparatorsInText(text.data(), length, GetModuleState().decimal_separator)) return false;
  // Written over the characters in place: the same length, through the text store.
  return InsertDeleteText(instance, block, from, length, text.data(), false, 0) == kOk;
}

}  // namespace qd
