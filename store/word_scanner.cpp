// Word, phrase and sentence scanners.
#include "store/word_scanner.h"

#include "qdwin/kernel.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

bool IsBreak(WCHAR c) { return c == 10 || c == 11 || c == 12 || c == 14; }
bool IsWhite(WCHAR c) { return c == 9 || c == 32 || IsBreak(c); }
bool IsPhrasePunctuation(WCHAR c) { return c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?'; }
bool IsSentencePunctuation(WCHAR c) { return c == '.' || c == '!' || c == '?'; }
bool IsPhraseEndFollower(WCHAR c) { return c == 0 || c == 9 || c == 31 || c == 32 || IsBreak(c); }
// The closing 0 separates words too, so it is ruled out here; otherwise the loops that run over
// punctuation would walk past the end of the text.
bool IsPunctuation(WCHAR c) { return c != 0 && IsWordSeparator(c) && !IsWhite(c); }
bool IsTabOrBreak(WCHAR c) { return c == 9 || IsBreak(c); }

}  // namespace

bool IsWordSeparator(WCHAR c) { return !IsCharAlphaNumericW(c); }

// An offset already on a separator is returned as it is, unless flag is set and a word ends right
// there. In "ab cd", offset 2 gives 2 without flag; with it the offset first steps back to 1 and
// the result is 0.
int FindWordStart(const WCHAR* text, int offset, bool flag) {
  if (flag && offset > 0 && IsWordSeparator(text[offset]) && !IsWordSeparator(text[offset - 1])) --offset;
  if (IsWordSeparator(text[offset])) return offset;
  while (offset > 0 && !IsWordSeparator(text[offset - 1])) --offset;
  return offset;
}

// Here the unit before the offset decides whether the offset belongs to a word. In "ab cd", offset
// 0 gives 0 without flag; with it the offset first steps to 1 and the result is 2.
int FindWordEnd(const WCHAR* text, int offset, bool flag) {
  if (flag && (offset == 0 || IsWordSeparator(text[offset - 1])) && !IsWordSeparator(text[offset])) ++offset;
  if (offset == 0 || IsWordSeparator(text[offset - 1])) return offset;
  while (text[offset] != 0 && !IsWordSeparator(text[offset])) ++offset;
  return offset;
}

// A run of punctuation is a stop of its own, and a tab or break is passed singly. In "ab, cd",
// offset 0 leads to 2 (the comma) and 2 leads to 4. The closing 0 is never passed.
int FindNextWordStart(const WCHAR* text, int offset) {
  const WCHAR at = text[offset];
  if (at == 0) return offset;
  if (IsTabOrBreak(at)) return offset + 1;
  if (IsPunctuation(at)) {
    while (IsPunctuation(text[offset]) && !IsTabOrBreak(text[offset])) ++offset;
  } else {
    while (text[offset] != 0 && !IsWordSeparator(text[offset])) ++offset;
  }
  if (text[offset] != 32) return offset;
  while (text[offset] == 32) ++offset;
  return offset;
}

// Mirrors FindNextWordStart: in "ab, cd", offset 6 leads to 4, 4 to 2 and 2 to 0. If a tab or
// break stands before the skipped spaces, neither loop moves and the result is right behind it.
int FindPrevWordStart(const WCHAR* text, int offset) {
  if (offset <= 0) return 0;
  if (IsTabOrBreak(text[offset - 1])) return offset - 1;
  while (offset > 0 && text[offset - 1] == 32) --offset;
  if (offset == 0) return 0;
  if (!IsWordSeparator(text[offset - 1])) {
    while (offset > 0 && !IsWordSeparator(text[offset - 1])) --offset;
  } else {
    while (offset > 0 && IsPunctuation(text[offset - 1])) --offset;
  }
  return offset;
}

// Punctuation ends a sentence only when white space, 31 or the closing 0 follows, so the dot in
// "3.5" does not. The search then goes on to a letter, not a digit: "Hi. 3 men" gives 6. Without a
// further letter the result is the index of the closing 0.
int FindNextSentenceStart(const WCHAR* text, int offset) {
  int i = offset;
  while (text[i] != 0) {
    if (IsBreak(text[i])) break;
    if (IsSentencePunctuation(text[i]) && IsPhraseEndFollower(text[i + 1])) break;
    ++i;
  }
  while (text[i] != 0 && !IsCharAlphaW(text[i])) ++i;
  return i;
}

// Looks back over exactly one space or tab, and the unit before that must be sentence punctuation
// unless the text begins there.
bool IsSentenceStart(const WCHAR* text, int offset) {
  if (offset == 0) return true;
  if (!IsCharAlphaW(text[offset])) return false;
  const WCHAR before = text[offset - 1];
  if (IsBreak(before)) return true;
  if (before != 32 && before != 9) return false;
  return offset - 1 == 0 || IsSentencePunctuation(text[offset - 2]);
}

// The result lies directly behind the punctuation, before the white space, where
// FindPhraseEndInBlock puts the end of the phrase before. In "a, b", offset 4 gives 2, and the end
// found from 0 is also 2.
int FindPhraseStartInBlock(const CTextBlock* block, int offset) {
  const WCHAR* text = block->chars();
  for (int i = offset < block->length ? offset : block->length; i > 0; --i) {
    if (IsBreak(text[i - 1])) return i;
    if ((text[i - 1] == 32 || text[i - 1] == 9) && i >= 2 && IsPhrasePunctuation(text[i - 2])) return i - 1;
  }
  return 0;
}

int FindPhraseEndInBlock(const CTextBlock* block, int offset) {
  const WCHAR* text = block->chars();
  for (int i = offset; i < block->length; ++i) {
    if (IsBreak(text[i])) return i;
    // At the last unit this reads the closing 0, which counts as a follower, so punctuation at the
    // block's end is included.
    if (IsPhrasePunctuation(text[i]) && IsPhraseEndFollower(text[i + 1])) return i + 1;
  }
  return block->length;
}

int FindPrevWordStartInBlock(const CTextBlock* block, int offset) { return FindPrevWordStart(block->chars(), offset); }
int FindWordStartInBlock(const CTextBlock* block, int offset) { return FindWordStart(block->chars(), offset, false); }
int FindWordEndInBlock(const CTextBlock* block, int offset) { return FindWordEnd(block->chars(), offset, false); }

int32_t FindWordStartAtPos(const CEditorInstance* instance, int32_t position, bool flag) {
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  if (block == nullptr) return 0;
  return GetBlockStartPos(instance, block) + FindWordStart(block->chars(), offset, flag);
}

int32_t FindWordEndAtPos(const CEditorInstance* instance, int32_t position, bool flag) {
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  if (block == nullptr) return 0;
  return GetBlockStartPos(instance, block) + FindWordEnd(block->chars(), offset, flag);
}

// Unlike FindNextWordStart this passes punctuation, tabs and breaks alike and goes on into the
// following blocks. With no further word, the end of the last block is returned.
int32_t FindNextWordStartAtPos(const CEditorInstance* instance, int32_t position) {
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  if (block == nullptr) return 0;
  int32_t start = GetBlockStartPos(instance, block);
  int i = offset;
  const WCHAR* text = block->chars();
  while (i < block->length && !IsWordSeparator(text[i])) ++i;
  for (;;) {
    while (i < block->length && IsWordSeparator(block->chars()[i])) ++i;
    if (i < block->length || block->next == nullptr) return start + i;
    // Adding the length before moving on keeps start at the position of the block that i counts
    // in.
    start += block->length;
    block = block->next;
    i = 0;
  }
}

int32_t FindPrevWordStartAtPos(const CEditorInstance* instance, int32_t position) {
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  if (block == nullptr) return 0;
  int32_t start = GetBlockStartPos(instance, block);
  int i = offset;
  while (true) {
    while (i > 0 && IsWordSeparator(block->chars()[i - 1])) --i;
    if (i > 0 || block->prev == nullptr) break;
    block = block->prev;
    // The previous block's own length is subtracted, so block must be changed first.
    start -= block->length;
    i = block->length;
  }
  while (i > 0 && !IsWordSeparator(block->chars()[i - 1])) --i;
  return start + i;
}

}  // namespace qd
