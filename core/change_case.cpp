/*
 * Changes letter case within a text range and applies that to the selection. The selection is
 * walked in pieces; each piece is changed in a copy of its block's text and written back only if a
 * character differs. Every mode maps one character to one, so the offsets the iterator relies on
 * stay valid between pieces.
 */
#include "core/change_case.h"

#include <algorithm>
#include <vector>

#include "edit/selection.h"
#include "qdwin/kernel.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "store/word_scanner.h"

namespace qd {
namespace {

WCHAR Upper(WCHAR c) {
  CharUpperBuffW(&c, 1);
  return c;
}

WCHAR Lower(WCHAR c) {
  CharLowerBuffW(&c, 1);
  return c;
}

bool StartsWord(const WCHAR* text, int offset) {
  if (IsWordSeparator(text[offset])) return false;
  return offset == 0 || IsWordSeparator(text[offset - 1]);
}

// Only word starts are touched; other letters keep their case. In "big red car" with the range 1
// to 7, the i at 1 follows a letter and stays, the r at 4 becomes R, and the c at 8 lies outside.
void UpperWordStarts(WCHAR* text, int from, int to) {
  if (StartsWord(text, from)) text[from] = Upper(text[from]);
  int p = from;
  while (p < to) {
    int next = FindNextWordStart(text, p);
    // Forces a step forward, so the loop ends even when the scanner finds no later word.
    if (next <= p) next = p + 1;
    p = next;
    if (p < to && !IsWordSeparator(text[p])) text[p] = Upper(text[p]);
  }
}

// A sentence starts at a letter at the start of the text, after a break, or after one blank
// or tab that follows '.', '!' or '?'.
void UpperSentenceStarts(WCHAR* text, int from, int to) {
  for (int i = from; i < to; ++i) {
    if (IsCharAlphaW(text[i]) && IsSentenceStart(text, i)) text[i] = Upper(text[i]);
  }
}

}  // namespace

bool ChangeCaseInText(WCHAR* text, int from, int to, CaseChange mode) {
  if (from >= to) return false;
  // Kept for the comparison at the end, which lets the caller skip a store write for, say, a range
  // of digits.
  const std::vector<WCHAR> before(text + from, text + to);
  switch (mode) {
    case CaseChange::kUpper:
      CharUpperBuffW(text + from, static_cast<DWORD>(to - from));
      break;
    case CaseChange::kLower:
      CharLowerBuffW(text + from, static_cast<DWORD>(to - from));
      break;
    case CaseChange::kWordStarts:
      UpperWordStarts(text, from, to);
      break;
    case CaseChange::kSentenceStarts:
      UpperSentenceStarts(text, from, to);
      break;
    case CaseChange::kToggle:
      for (int i = from; i < to; ++i) {
        if (IsCharUpperW(text[i])) {
          text[i] = Lower(text[i]);
        } else if (IsCharLowerW(text[i])) {
          text[i] = Upper(text[i]);
        }
      }
      break;
  }
  return !std::equal(before.begin(), before.end(), text + from);
}

int ChangeSelectionCase(CEditorInstance* instance, int mode, ErrorCode* error) {
  *error = kOk;
  // Checked before the cast below, so only values that CaseChange names reach the switch.
  if (mode < 1 || mode > 5) return 0;
  SelectionRange range = {};
  (void)GetOrderedSelection(instance, &range, 0);
  if (range.block_a == range.block_b && range.offset_a == range.offset_b) return 1;
  CTextBlock* block = nullptr;
  uint16_t from = 0;
  uint16_t to = 0;
  SelectionIterator iterator = {};
  while (NextSelectionPiece(instance, &block, &from, &to, 0, &iterator)) {
    if (from >= to) continue;
    // Work on a copy so the store sees the change through its one gateway.
    std::vector<WCHAR> text(block->chars(), block->chars() + block->length + 1);
    if (!ChangeCaseInText(text.data(), from, to, static_cast<CaseChange>(mode))) continue;
    const ErrorCode rc = InsertDeleteText(instance, block, from, to - from, text.data() + from, false, 0);
    if (rc != kOk) {
      *error = rc;
      return 0;
    }
  }
  // Also the answer when no character needed changing.
  return 2;
}

}  // namespace qd
