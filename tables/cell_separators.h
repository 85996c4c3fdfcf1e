// Swapping the decimal and thousands separators of a cell's text when its value type
// changes, so that a number typed under a comma decimal separator reads the same.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// Swaps '.' and ',' in text[0..length) when the decimal separator is ',' and the text holds
// a digit; true when it did.
bool SwapSeparatorsInText(WCHAR* text, int length, WCHAR decimal_separator);
// The input of the formula module reads numbers with '.' as the decimal point and no thousands
// separator: under a ',' decimal the thousands separator goes and ',' becomes '.', otherwise
// every ',' goes. The new length.
int PrepareFormulaInput(WCHAR* text, int length, WCHAR decimal_separator, WCHAR thousands_separator);
// The same on the text of the 1-based cell of the block (its end mark excluded), under the
// process's decimal separator.
bool SwapDecimalSeparators(CEditorInstance* instance, CTextBlock* block, int index);

}  // namespace qd
