// Word, phrase and sentence boundaries in the text of one block, and their document-position
// variants. Word characters are what IsCharAlphaNumericW accepts (letters and digits of
// every script); everything else separates words. Texts end with a 0, which separates too.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

bool IsWordSeparator(WCHAR c);

int FindWordStart(const WCHAR* text, int offset, bool flag);
int FindWordEnd(const WCHAR* text, int offset, bool flag);
int FindNextWordStart(const WCHAR* text, int offset);
int FindPrevWordStart(const WCHAR* text, int offset);
int FindNextSentenceStart(const WCHAR* text, int offset);
bool IsSentenceStart(const WCHAR* text, int offset);

int FindPhraseStartInBlock(const CTextBlock* block, int offset);
int FindPhraseEndInBlock(const CTextBlock* block, int offset);
int FindPrevWordStartInBlock(const CTextBlock* block, int offset);
int FindWordStartInBlock(const CTextBlock* block, int offset);
int FindWordEndInBlock(const CTextBlock* block, int offset);

int32_t FindWordStartAtPos(const CEditorInstance* instance, int32_t position, bool flag);
int32_t FindWordEndAtPos(const CEditorInstance* instance, int32_t position, bool flag);
int32_t FindNextWordStartAtPos(const CEditorInstance* instance, int32_t position);
int32_t FindPrevWordStartAtPos(const CEditorInstance* instance, int32_t position);

}  // namespace qd
