// ReplaceBlockRange (see block_range_replace.h).
#include "edit/block_range_replace.h"

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "edit/deleting.h"
#include "edit/edit_positions.h"
#include "edit/plain_text_insert.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "qd34.h"

namespace qd {

namespace {

// Values of the result's low word; the high word carries an error.
constexpr uint32_t kStatusNothing = 1;
constexpr uint32_t kStatusChanged = 2;

}  // namespace

uint32_t ReplaceBlockRange(HWND window, CEditorInstance* instance, CTextBlock* block, int first, int last,
                           const WCHAR* text, uint32_t flags) {
  SelectionPositions saved{};
  GetSelectionPositions(instance, &saved);
  // Offsets count from 0: first 3 and last 5 start at offset 2 and remove 3 characters.
  const int32_t start = PositionInDocument(instance, block, first - 1);
  const int32_t removed = last >= first ? last - first + 1 : 0;
  const int32_t before = instance->document_length;
  CollapseSelectionToCaret(window, instance, nullptr);
  (void)SetSelectionNoRedraw(instance, start, removed);
  uint32_t result = kStatusNothing;
  if (removed > 0) {
    result = DeleteSelectedText(window, nullptr, instance, flags);
    // An error in the deletion stops the call before anything is inserted.
    if ((result >> 16) != 0) return result;
  }
  // From a length of 100 with 3 to remove, a new length of 97 gives 0 kept. If the characters
  // stay, marked as deleted, the length is still 100 and kept is 3, so the text goes in behind
  // them.
  const int32_t kept = instance->document_length - (before - removed);  // characters left as deletions
  if (text != nullptr && text[0] != 0) {
    (void)SetSelectionNoRedraw(instance, start + kept, 0);
    int32_t count = 0;
    result = InsertPlainText(window, instance, text, kPlainTextWide, 0, flags, &count);
    if ((result & 0xFFFF) == kStatusChanged) (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
  }
  // Counts kept and inserted characters together: 4 inserted and none kept turn 97 into 101, so
  // added is 4.
  const int32_t added = instance->document_length - (before - removed);
  (void)AdjustSelectionPositions(&saved, start + removed, removed, added);
  (void)SetSelectionPositions(window, instance, nullptr, &saved, 0);
  return result;
}

}  // namespace qd
