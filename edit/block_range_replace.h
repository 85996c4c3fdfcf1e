// ReplaceBlockRange: characters of one block replaced by a text, the selection kept where it
// was relative to the text around it (proofing corrections).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// first and last are 1-based and inclusive (first > last: nothing deleted); the edit flags
// go to the deletion and the insertion. The insertion's result, the deletion's without a
// text, 1 when neither happened; the error in the high word.
uint32_t ReplaceBlockRange(HWND window, CEditorInstance* instance, CTextBlock* block, int first, int last,
                           const WCHAR* text, uint32_t flags);

}  // namespace qd
