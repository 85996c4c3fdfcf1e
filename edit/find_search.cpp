#include "edit/find_search.h"

#include <cstdint>

#include "core/caret_settling.h"
#include "core/instance_access.h"
#include "edit/selection.h"
#include "edit/selection_bits.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "edit/text_search.h"
#include "fields/range_field_queries.h"
#include "qdwin/user.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr int kTextFrameId = 32775;
constexpr int kFirstHeaderFooterId = 32778;
constexpr int kLastHeaderFooterId = 32783;
constexpr int kFootnoteEditorId = 32793;

bool IsSubWindowId(int id) {
  return id == kTextFrameId || (id >= kFirstHeaderFooterId && id <= kLastHeaderFooterId) || id == kFootnoteEditorId;
}

int32_t PositionOf(const CEditorInstance* instance, const CTextBlock* block, int32_t offset) {
  return GetBlockStartPos(instance, block) + offset;
}

// The end of the main text as the caret code finds it; the caret is put back.
int32_t MainTextEnd(CEditorInstance* instance) {
  const CaretPosition saved = instance->caret;
  POINT point{};
  int32_t metrics[2] = {0, 0};
  (void)MoveCaretToMainTextEnd(instance, &point, metrics);
  const int32_t end = PositionOf(instance, instance->caret.block, instance->caret.offset);
  instance->caret = saved;
  return end;
}

void StoreMatch(FindDialogRecord* record, const TextMatch& match) {
  record->match_start = match.start;
  record->match_end = match.end;
  record->match_cut_off = match.cut_off ? 1 : 0;
}

void SelectMatch(HWND window, CEditorInstance* instance, const FindDialogRecord* record, int32_t caret,
                 int32_t anchor) {
  if (record->options & kFindNoSelect) return;
  // A replace all shows nothing until it ends, so its matches are selected without a layout
  // pass or highlight; the window is redrawn once at the end.
  if (record->options & kFindReplaceAllRunning) {
    (void)SetSelectionNoRedraw(instance, caret, anchor - caret);
    return;
  }
  CollapseSelectionToCaret(window, instance, nullptr);
  (void)SetSelectionRange(window, instance, caret, anchor);
}

// The block and offset a search starts from: the record's start position, else `later` (the
// later end of the selection) or the earlier one.
CTextBlock* StartBlock(const CEditorInstance* instance, const FindDialogRecord* record, bool later, uint16_t* offset) {
  if (record->start_position != -1) return FindBlockAtPos(instance, record->start_position, offset);
  const bool caret_first = IsCaretBeforeAnchor(instance);
  if (later == caret_first) {
    *offset = instance->anchor.offset;
    return instance->anchor.block;
  }
  *offset = instance->caret.offset;
  return instance->caret.block;
}

}  // namespace

bool IsOwnTopControl(HWND window, const CEditorInstance* instance) {
  if (instance->top_control_window != nullptr) return instance->top_control_window == window;
  return !IsSubWindowId(GetDlgCtrlID(window));
}

HWND GetFindTopWindow(HWND window, const CEditorInstance* instance) {
  if (instance->top_control_window != nullptr) return instance->top_control_window;
  HWND at = window;
  // A sub-window of a plain control: climb to the control it belongs to.
  for (int depth = 0; depth < 8 && IsSubWindowId(GetDlgCtrlID(at)); ++depth) {
    HWND parent = GetParent(at);
    if (parent == nullptr || !IsEditorWindow(parent)) break;
    at = parent;
  }
  return at;
}

int SearchForward(HWND window, CEditorInstance* instance, FindDialogRecord* record) {
  if (!(record->fr.flags & kFindAreaMainText) && IsOwnTopControl(window, instance)) return 0;
  const int32_t length = record->search_length;
  uint16_t offset = 0;
  CTextBlock* block = StartBlock(instance, record, true, &offset);
  record->start_position = -1;
  // Without the rule every match counts, as if the main text ran to the document end.
  const int32_t main_end = (instance->style_options & selection_bits::kStyleBeyondMainText) != 0
                               ? MainTextEnd(instance)
                               : INT32_MAX;
  // Block starts are summed on the way: a lookup per block would walk the document each time.
  int32_t block_start = block != nullptr ? GetBlockStartPos(instance, block) : 0;
  for (int32_t from = offset; block != nullptr && block_start < main_end;
       block_start += block->length, block = block->next, from = 0) {
    // The next block's text lies elsewhere in memory: start fetching it while this one is read.
    if (block->next != nullptr) __builtin_prefetch(block->next->chars());
    TextMatch match;
    while (MatchForward(block->chars(), block->length, from, record->search_text, length, record->fr.flags, &match)) {
      int deleted_start = 0;
      int deleted_end = 0;
      if (FindDeletedChangeInRange(instance, block, match.start, match.end, &deleted_start, &deleted_end)) {
        from = deleted_end > match.start ? deleted_end : match.start + 1;
        continue;
      }
      StoreMatch(record, match);
      const int32_t start = block_start + match.start;
      if (start + length > main_end) break;
      record->found_position = start;
      SelectMatch(window, instance, record, start, start + length);
      return 1;
    }
    StoreMatch(record, match);
  }
  record->found_position = -1;
  return 0;
}

int SearchBackward(HWND window, CEditorInstance* instance, FindDialogRecord* record) {
  if (!(record->fr.flags & kFindAreaMainText) && IsOwnTopControl(window, instance)) return 0;
  const int32_t length = record->search_length;
  uint16_t offset = 0;
  CTextBlock* block = StartBlock(instance, record, false, &offset);
  record->start_position = -1;
  int32_t block_start = block != nullptr ? GetBlockStartPos(instance, block) : 0;
  for (int32_t before = offset; block != nullptr;) {
    TextMatch match;
    if (MatchBackward(block->chars(), block->length, before, record->search_text, length, record->fr.flags, &match)) {
      int deleted_start = 0;
      int deleted_end = 0;
      if (FindDeletedChangeInRange(instance, block, match.start, match.end, &deleted_start, &deleted_end)) {
        before = deleted_start < match.end ? deleted_start : match.end - 1;
        continue;
      }
      StoreMatch(record, match);
      const int32_t start = block_start + match.start;
      record->found_position = start;
      SelectMatch(window, instance, record, start + length, start);
      return 1;
    }
    StoreMatch(record, match);
    block = block->prev;
    if (block != nullptr) {
      before = block->length;
      block_start -= block->length;
    }
  }
  record->found_position = -1;
  return 0;
}

int SearchWindowFromEdge(HWND window, FindDialogRecord* record, bool down) {
  LockedInstance instance(window);
  if (!instance) return 0;
  record->start_position = down ? 0 : instance->document_length;
  return down ? SearchForward(window, instance.get(), record) : SearchBackward(window, instance.get(), record);
}

}  // namespace qd
