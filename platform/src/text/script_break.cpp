// ScriptBreak (break opportunities from ICU's line, character and word break iterators) and
// ScriptLayout (visual order of runs from their levels, ICU's reordering).
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include "qdwin/script.h"
#include "text/c_boundary.h"

namespace {

// Break iterators opened once per thread and pointed at each new text.
struct ThreadIterators {
  UBreakIterator* line = nullptr;
  UBreakIterator* character = nullptr;
  UBreakIterator* word = nullptr;
  ThreadIterators() {
    // ICU calls do nothing when handed a failed status, so it is reset before each open; one
    // failure then does not stop the others from opening. A failed open leaves its pointer null,
    // which Ok reports.
    UErrorCode status = U_ZERO_ERROR;
    line = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
    status = U_ZERO_ERROR;
    character = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    status = U_ZERO_ERROR;
    word = ubrk_open(UBRK_WORD, "", nullptr, 0, &status);
  }
  ~ThreadIterators() {
    if (line) ubrk_close(line);
    if (character) ubrk_close(character);
    if (word) ubrk_close(word);
  }
  bool Ok() const { return line && character && word; }
};

// The iterators refer to the caller's text without copying it, so every call has to set all three
// before walking any of them. Since a failed status carries through the later calls, one check
// covers the three.
HRESULT Break(const WCHAR* text, int count, SCRIPT_LOGATTR* out) {
  thread_local ThreadIterators iterators;
  if (!iterators.Ok()) return E_OUTOFMEMORY;
  const auto* chars = reinterpret_cast<const UChar*>(text);
  UErrorCode status = U_ZERO_ERROR;
  ubrk_setText(iterators.line, chars, count, &status);
  ubrk_setText(iterators.character, chars, count, &status);
  ubrk_setText(iterators.word, chars, count, &status);
  if (U_FAILURE(status)) return E_FAIL;
  // The passes below only turn flags on, so whatever the caller's array held must go first.
  for (int i = 0; i < count; ++i) out[i] = SCRIPT_LOGATTR{};
  for (int b = ubrk_first(iterators.line); b != UBRK_DONE; b = ubrk_next(iterators.line)) {
    // The iterator also reports 0 and count; the latter lies past the array. For "ab cd" (count 5)
    // the boundaries are 0, 3 and 5, and only out[3] is marked.
    if (b > 0 && b < count) out[b].fSoftBreak = 1;
  }
  for (int b = ubrk_first(iterators.character); b != UBRK_DONE; b = ubrk_next(iterators.character)) {
    if (b < count) out[b].fCharStop = 1;
  }
  for (int b = ubrk_first(iterators.word); b != UBRK_DONE; b = ubrk_next(iterators.word)) {
    // Word boundaries fall on both sides of a blank. "ab cd" yields 0, 2, 3 and 5, and the test
    // leaves stops at 0 and 3.
    if (b < count && !u_isUWhiteSpace(text[b])) out[b].fWordStop = 1;
  }
  for (int i = 0; i < count; ++i) out[i].fWhiteSpace = u_isUWhiteSpace(text[i]) ? 1 : 0;
  return S_OK;
}

}  // namespace

QDWIN_API HRESULT ScriptBreak(const WCHAR* text, int count, const SCRIPT_ANALYSIS*, SCRIPT_LOGATTR* attributes) {
  if (text == nullptr || count <= 0 || attributes == nullptr) return E_INVALIDARG;
  return qdwin::text::Guarded<HRESULT>(E_OUTOFMEMORY, [&] { return Break(text, count, attributes); });
}

// Either map may be null. Levels {1, 2, 2} give visual_to_logical {1, 2, 0} and logical_to_visual
// {2, 0, 1}, so the two are inverses and not interchangeable.
QDWIN_API HRESULT ScriptLayout(int runs, const BYTE* levels, int* visual_to_logical, int* logical_to_visual) {
  if (runs <= 0 || levels == nullptr) return E_INVALIDARG;
  if (visual_to_logical != nullptr) ubidi_reorderVisual(levels, runs, visual_to_logical);
  if (logical_to_visual != nullptr) ubidi_reorderLogical(levels, runs, logical_to_visual);
  return S_OK;
}
