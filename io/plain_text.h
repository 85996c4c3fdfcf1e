// The plain form of a document's text, UTF-16: paragraph mark, line break, page break and
// column break become CR LF, a tab stays, character 1 (an object's place) becomes a blank,
// other characters below 32 go.
#pragma once

#include <cstdint>
#include <vector>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// The UTF-16 units the characters take as plain text.
int32_t CountPlainTextChars(const WCHAR* characters, int32_t count);
// Appends the plain form of the block's characters first..last - 1.
void AppendPlainText(const CTextBlock* block, uint32_t first, uint32_t last, std::vector<WCHAR>* out);
// The whole document's plain length.
int32_t GetPlainTextLength(const CEditorInstance* instance);
// Copies at most capacity - 1 characters and a terminator; the count before the terminator.
int32_t GetPlainText(const CEditorInstance* instance, WCHAR* buffer, int32_t capacity);

}  // namespace qd
