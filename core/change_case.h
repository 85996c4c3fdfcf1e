// QDM_CHANGECASE: the letters of the selection, piece by piece (one piece per block, cell by
// cell in tables), change case in place; the characters keep their count and formatting.
#pragma once

#include "core/editor_instance.h"
#include "core/errors.h"

namespace qd {

enum class CaseChange { kUpper = 1, kLower = 2, kWordStarts = 3, kSentenceStarts = 4, kToggle = 5 };

// Maps text[from, to) in place; text ends with a 0 past `to` somewhere (word and sentence
// rules read the characters around the range). Answers whether a character changed.
bool ChangeCaseInText(WCHAR* text, int from, int to, CaseChange mode);
// Answers 2 when something was processed, 1 for an empty selection, 0 for an unknown mode
// (and *error on a store failure).
int ChangeSelectionCase(CEditorInstance* instance, int mode, ErrorCode* error);

}  // namespace qd
