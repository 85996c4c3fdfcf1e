/*
 * Inserts footnotes at the caret and keeps their visible numbers right. InsertFootnote writes the
 * number into the main text, formats it as a reference, and has AddFootnoteEntry record the range
 * and store the text in the text window; if either part fails, the number is taken out again.
 * Entries and texts must stay in the same order, since a text is found by its entry's index. A new
 * entry lowers the list's renumber_from, and RenumberFootnoteReferences later rewrites the
 * references from there on.
 */
#include "fields/footnote_insert.h"

#include <algorithm>
#include <string>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "core/record_initializers.h"
#include "edit/edit_positions.h"
#include "edit/selection_positions.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_entries.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "format/style_description.h"
#include "format/style_description_ops.h"
#include "format/style_sheet.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "store/char_runs.h"
#include "store/insert_delete.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr uint16_t kReferenceEffects = 0x81;
// Ids of the child windows in which InsertFootnote declines to insert.
constexpr int kFirstHeaderFooterId = 32778, kLastHeaderFooterId = 32783, kTextFrameId = 32775;
// Reported when an insertion fails and no earlier step has set an error.
constexpr ErrorCode kErrorFootnoteText = 0x3067;

int32_t CaretPos(const CEditorInstance* instance) {
  return PositionInDocument(instance, instance->caret.block, instance->caret.offset);
}

bool StyleExists(HWND window, const WCHAR* name) {
  return SendMessageW(window, QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(name)) != 0;
}

// "FN_Text" from the paragraph style at the caret, its size stepped down; "FN_Number" a
// character style.
void EnsureFootnoteStyles(HWND window, CEditorInstance* instance) {
  // The names are copied while the sheet is locked, because the messages below are sent after the
  // lock is released. A caret without a paragraph style falls back to the sheet's paragraph root.
  std::u16string paragraph_style;
  std::u16string character_root;
  {
    SheetLock lock(instance->style_sheet);
    StyleSheet* sheet = lock.get();
    if (sheet == nullptr) return;
    CTextBlock* block = instance->caret.block;
    const uint16_t index = FindParagraphAtPosInBlock(block, instance->caret.offset);
    StyleNode* style = index != 0 ? block->Paragraph(index).style : nullptr;
    if (style == nullptr) style = sheet->paragraph_root;
    if (style != nullptr && style->name != nullptr) paragraph_style = style->name;
    if (sheet->character_root != nullptr && sheet->character_root->name != nullptr) {
      character_root = sheet->character_root->name;
    }
  }
  // An existing style is left untouched, so changes made to it by the user survive further
  // insertions.
  if (!StyleExists(window, u"FN_Text")) {
    StyleDescription source{};
    InitStyleRecord(&source);
    const bool got = SendMessageW(window, QDM_GETSTYLE, reinterpret_cast<WPARAM>(paragraph_style.c_str()),
                                  reinterpret_cast<LPARAM>(&source)) != 0;
    StyleDescription d{};
    InitStyleRecord(&d);
    d.name = u"FN_Text";
    if (got) {
      d.face_name = source.face_name;
      const int height = source.font_size;
      // Picks the next step below the source size, at most 240: 320 gives 240, 240 gives 200, 200
      // gives 180, and 180 or less gives 160.
      d.font_size = height > 240 ? 240 : height > 200 ? 200 : height > 180 ? 180 : 160;
      d.language = source.language;
    } else {
      d.font_size = 160;
    }
    (void)SendMessageW(window, QDM_CREATESTYLE, reinterpret_cast<WPARAM>(u""), reinterpret_cast<LPARAM>(&d));
    // Freed only now, because the new description borrows the source's face name until the style
    // has been created.
    FreeStyleDescriptionStrings(&source);
  }
  // The new style is based on the character root, so without a name for that root it is not
  // created; MarkReference then sets the effects alone.
  if (!StyleExists(window, u"FN_Number") && !character_root.empty()) {
    StyleDescription d{};
    InitStyleRecord(&d);
    d.name = u"FN_Number";
    (void)SendMessageW(window, QDM_CREATESTYLE, reinterpret_cast<WPARAM>(character_root.c_str()),
                       reinterpret_cast<LPARAM>(&d));
  }
}

// Gives the characters the reference format: superscript with the reference mark and the
// "FN_Number" style.
void MarkReference(CEditorInstance* instance, CTextBlock* block, int offset, int length) {
  StyleNode* style = nullptr;
  {
    SheetLock lock(instance->style_sheet);
    if (lock.get() != nullptr) {
      style = FindStyleByName(lock.get()->character_root, u"FN_Number");
      if (style == nullptr) style = FindStyleByName(lock.get()->paragraph_root, u"FN_Number");
    }
  }
  // Superscript is a smaller font raised above the baseline: the runs take the font and
  // offsets of their new effects, as reading them back gives them.
  if (SetRangeCharAttributes(offset + 1, offset + length, block, nullptr, 0, nullptr, instance->formatting_device,
                             kNotSet16, nullptr, nullptr, kNotSetSmall, kReferenceEffects, kNotSet16, kNotSetSmall,
                             false) != kOk) {
    return;
  }
  // Offsets count from 0 but run positions from 1: offset 4 with length 2 covers 5..6. The runs
  // are looked up after the attributes are set, as that can split them.
  const uint16_t first = FindRunAtPos(block->runs.data(), offset + 1, block->run_count(), 1);
  const uint16_t last = FindRunAtPos(block->runs.data(), offset + length, block->run_count(), 1);
  for (uint16_t r = first; r <= last && r >= 1 && r <= block->run_count(); ++r) {
    CharRun& run = block->Run(r);
    if (style != nullptr) run.style = style;
  }
}

}  // namespace

// Adds the entry first, because its index tells where the text belongs: entry n has its text after
// the first n - 1 texts. The answer is that of AddRangeField even when the text could not be
// stored; the caller must check text_failed as well.
uint32_t AddFootnoteEntry(RangeFieldList* list, HWND window, CEditorInstance* instance, RangeFieldInfo* info,
                          const void* native, size_t native_size, const WCHAR* plain, bool* text_failed,
                          ErrorCode* error, const NativeReadContext* read) {
  *text_failed = false;
  const uint32_t answer = AddRangeField(list, window, instance, info, true, error);
  const uint32_t status = answer >> 16;
  if ((answer & 0xFFFF) == 0 || (status != kRangeAdded && status != kRangeMerged)) return answer;
  const int n = static_cast<int>(info->index);
  // Keeps the lowest number that needs rewriting, 0 meaning none: with 5 noted, a new footnote 3
  // lowers it to 3, while a new 7 leaves it at 5.
  if (n >= 1 && n <= list->count && (list->renumber_from == 0 || n < list->renumber_from)) {
    list->renumber_from = static_cast<uint16_t>(n);
  }
  // The footnote window itself gets no footnote windows of its own, and a missing text window is
  // no failure there.
  const bool own_window = GetDlgCtrlID(window) == static_cast<int>(kFootnoteWindowId);
  if ((list->text_window == nullptr || list->edit_window == nullptr) && !own_window) {
    (void)CreateFootnoteWindows(list, window, instance, native == nullptr);
  }
  if (list->text_window != nullptr && n >= 1) {
    *text_failed = InsertFootnoteText(list, n - 1, native, native_size, plain, read) == 0;
  } else if (!own_window) {
    *text_failed = true;
  }
  return answer;
}

// The low word is 2 with the new id in the high word on success, 1 where a footnote is not
// allowed, and 0 on failure. An insertion inside an existing reference is not allowed either.
uint32_t InsertFootnote(HWND window, CEditorInstance* instance, const WCHAR* text, ErrorCode* error) {
  *error = kOk;
  RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
  if (list == nullptr || instance->caret.block == nullptr) return 0;
  const int control = GetDlgCtrlID(window);
  if ((control >= kFirstHeaderFooterId && control <= kLastHeaderFooterId) || control == kTextFrameId) return 1;
  const int32_t caret = CaretPos(instance);
  if (FindRangeFieldIdAtPos(*list, caret, 0) != 0) return 1;
  (void)SetSelectionNoRedraw(instance, caret, 0);
  EnsureFootnoteStyles(window, instance);
  int k = 0;
  // Entries that start at or before the caret come first: with references at 10 and 50 and the
  // caret at 30, the new one is number 2. The one at 50 keeps its old number until the references
  // are renumbered.
  for (uint16_t i = 0; i < list->count; ++i) k += list->entries[i].start <= caret ? 1 : 0;
  const std::u16string number = FootnoteNumberText(*list, k + 1);
  CTextBlock* block = nullptr;
  uint16_t offset = 0;
  block = FindBlockAtPos(instance, caret, &offset);
  if (block == nullptr) return 0;
  *error = InsertDeleteText(instance, block, offset, static_cast<int>(number.size()), number.data(), true, 0);
  if (*error != kOk) return 0;
  MarkReference(instance, block, offset, static_cast<int>(number.size()));
  const auto length = static_cast<int32_t>(number.size());
  (void)SetSelectionNoRedraw(instance, caret + length, 0);
  RangeFieldInfo info{};
  info.size = sizeof(info);
  info.kind = kFootnoteRangeKind;
  info.start = caret;
  info.length = length;
  info.flags = 0x0400;
  info.color = 0x0000FF;
  info.percent = 60;
  bool text_failed = false;
  const uint32_t added = AddFootnoteEntry(list, window, instance, &info, nullptr, 0, text, &text_failed, error);
  // A merged range has no entry of its own, so it counts as failed and the number is removed
  // below.
  const bool entry_added = (added & 0xFFFF) != 0 && (added >> 16) == kRangeAdded;
  uint16_t id = entry_added ? info.id : 0;
  if (entry_added && text_failed) {
    // A footnote without its text would show its neighbour's: it goes again.
    const int index = FindRangeFieldById(*list, id);
    if (index != 0) (void)RemoveRangeFieldEntry(list, instance, index);
    instance->behaviour_options |= 0x10000000;
    id = 0;
    if (*error == kOk) *error = kErrorFootnoteText;
  }
  // Undoes the insertion. A negative length deletes backwards from the given offset, so "12"
  // inserted at 7 is removed with offset 9 and length -2.
  if (id == 0) {
    (void)InsertDeleteText(instance, block, offset + length, -length, nullptr, true, 0);
    (void)SetSelectionNoRedraw(instance, caret, 0);
    if (*error == kOk) *error = kErrorFootnoteText;
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
    return 0;
  }
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
  return (static_cast<uint32_t>(id) << 16) | 2;
}

bool RenumberFootnoteReferences(HWND window, CEditorInstance* instance) {
  RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
  if (list == nullptr) return false;
  const int r = list->renumber_from;
  // Cleared before the early returns, so one change is handled once.
  list->renumber_from = 0;
  if (r == 0) return false;
  // The noted number lies past the last footnote, so there is no reference to rewrite, but the
  // layout is still brought up to date.
  if (r > list->count) {
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatAll);
    return false;
  }
  SelectionPositions saved{};
  GetSelectionPositions(instance, &saved);
  const uint32_t behaviour = list->kind_and_behaviour;
  // With the end inclusive, characters added at a reference's end join its entry; otherwise "9"
  // growing to "10" would leave the 0 outside. The saved flags come back after the loop, which is
  // why a failing step uses continue and not return.
  list->kind_and_behaviour |= kRangeEndInclusive;
  bool rewritten = false;
  for (int n = r; n <= list->count; ++n) {
    // Read anew in each round, since rewriting an earlier reference to another length shifts the
    // later entries.
    const int32_t start = list->entries[n - 1].start;
    const int32_t end = list->entries[n - 1].end;
    const std::u16string text = FootnoteNumberText(*list, n);
    uint16_t offset = 0;
    CTextBlock* block = FindBlockAtPos(instance, start, &offset);
    // A reference that does not lie wholly within one block is passed over.
    if (block == nullptr || offset + (end - start) > block->length) continue;
    const std::u16string old(block->chars() + offset, block->chars() + offset + (end - start));
    if (old == text) continue;
    // Overwrites the shared length in place and then adds or deletes only the difference. For "9"
    // to "10" the 9 becomes 1 and a 0 is inserted after it; for "10" to "9" the 1 becomes 9 and
    // the last character is deleted.
    const auto common = static_cast<int>(std::min(old.size(), text.size()));
    if (common > 0 && InsertDeleteText(instance, block, offset, common, text.data(), false, 0) != kOk) continue;
    if (text.size() > old.size()) {
      if (InsertDeleteText(instance, block, offset + common, static_cast<int>(text.size() - old.size()),
                           text.data() + common, true, 0) != kOk) {
        continue;
      }
      // The whole reference is formatted again so that the added characters match the others.
      MarkReference(instance, block, offset, static_cast<int>(text.size()));
    } else if (old.size() > text.size()) {
      if (InsertDeleteText(instance, block, offset + static_cast<int>(old.size()),
                           -static_cast<int>(old.size() - text.size()), nullptr, true, 0) != kOk) {
        continue;
      }
    }
    // Shifts the saved selection by the change in length, using the reference's end from before
    // the rewrite; without this the restored selection would sit beside its old text.
    if (old.size() != text.size()) {
      (void)AdjustSelectionPositions(&saved, end, static_cast<int32_t>(old.size()), static_cast<int32_t>(text.size()));
    }
    rewritten = true;
  }
  list->kind_and_behaviour = behaviour;
  if (rewritten) (void)SetSelectionPositions(window, instance, nullptr, &saved, 0);
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatAll);
  return rewritten;
}

}  // namespace qd
