/*
 * Walks the text blocks in order and either counts or collects the plain form of their characters.
 * Counting and appending apply the same two tests, and must go on doing so, or the length reported
 * would differ from the text delivered.
 */
#include "io/plain_text.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "store/text_block.h"

namespace qd {
namespace {

bool IsBreak(WCHAR c) { return c == 10 || c == 11 || c == 12 || c == 14; }
bool IsKeptControl(WCHAR c) { return c == 9 || c == 1; }
// An object's placeholder reads as a blank.
WCHAR PlainChar(WCHAR c) { return c == 1 ? WCHAR{32} : c; }

}  // namespace

// Has to mirror AppendPlainText: the characters 65, 10, 1 and 5 count 1 + 2 + 1 + 0 = 4 units.
int32_t CountPlainTextChars(const WCHAR* characters, int32_t count) {
  int32_t units = 0;
  for (int32_t i = 0; i < count; ++i) {
    const WCHAR c = characters[i];
    if (IsBreak(c)) {
      units += 2;
    } else if (c >= 32 || IsKeptControl(c)) {
      ++units;
    }
  }
  return units;
}

void AppendPlainText(const CTextBlock* block, uint32_t first, uint32_t last, std::vector<WCHAR>* out) {
  const WCHAR* text = block->chars();
  for (uint32_t i = first; i < last; ++i) {
    const WCHAR c = text[i];
    if (IsBreak(c)) {
      out->push_back(13);
      out->push_back(10);
    } else if (c >= 32 || IsKeptControl(c)) {
      out->push_back(PlainChar(c));
    }
  }
}

int32_t GetPlainTextLength(const CEditorInstance* instance) {
  int32_t length = 0;
  for (const CTextBlock* b = instance->first_block; b; b = b->next) length += CountPlainTextChars(b->chars(), b->length);
  return length;
}

int32_t GetPlainText(const CEditorInstance* instance, WCHAR* buffer, int32_t capacity) {
  if (capacity <= 0 || !buffer) return 0;
  std::vector<WCHAR> text;
  // Stop after the block in which the count passed the buffer size.
  for (const CTextBlock* b = instance->first_block; b && static_cast<int32_t>(text.size()) < capacity; b = b->next) {
    AppendPlainText(b, 0, b->length, &text);
  }
  // One unit is kept for the terminator: with 8 units collected and a capacity of 5, 4 are copied
  // and buffer[4] becomes 0. The cut may fall between a CR and its LF.
  const int32_t count = std::min<int32_t>(static_cast<int32_t>(text.size()), capacity - 1);
  std::copy(text.begin(), text.begin() + count, buffer);
  buffer[count] = 0;
  return count;
}

}  // namespace qd
