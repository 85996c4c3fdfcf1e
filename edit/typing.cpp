/*
 * Turns one typed string into a change of the document at the caret. InsertTypedText works on its
 * own copy of the string and runs a chain of steps that either end the call or settle what is left
 * to insert: the selection, Backspace or field permission, cell rules, overwriting, the length
 * limit, block size and keyboard language. InsertAtCaret then changes the store, moves the caret
 * and repairs styles and sections. The steps share instance->caret and the layout request bits, so
 * their order matters, and the block pointer is read again from the caret after steps that may
 * move it.
 */
#include "edit/typing.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/module_state.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "edit/caret_movement.h"
#include "edit/deleting.h"
#include "edit/edit_bits.h"
#include "edit/edit_positions.h"
#include "xml/xml_mode.h"
#include "edit/field_run_rules.h"
#include "edit/input_language.h"
#include "fields/edit_permissions.h"
#include "fields/field_services.h"
#include "fields/footnote_keys.h"
#include "fields/typing_field_services.h"
#include "format/style_application.h"
#include "layout/layout_requests.h"
#include "layout/twips_mapping.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "store/block_split.h"
#include "store/insert_delete.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/text_block.h"
#include "tables/recalc_queue.h"
#include "tables/typing_table_services.h"

namespace qd {
namespace {

constexpr WCHAR kBackspace = 8;
constexpr WCHAR kCtrlBackspace = 127;
constexpr WCHAR kParagraphMark = 10;
constexpr WCHAR kOptionalHyphen = 31;
constexpr uint32_t kDeleteBeforeInsert = 0x8008000;
constexpr uint32_t kLayoutBackspace = 0x8000000;
constexpr uint32_t kCaretLineNoJoin = 0x10;       // table bit of a line that Backspace may not join up
constexpr uint32_t kLineNoJoinBelow = 0x2000;     // table bit of a line below which Backspace stops

// 10 is the paragraph mark; 12 and 14 are the two breaks that InsertTypedText turns into a table
// split when the caret is in a table.
bool IsBreak(WCHAR c) { return c == 10 || c == 11 || c == 12 || c == 14; }

int TextLength(const WCHAR* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// The typed string's copy, freed on every way out.
class TypedCopy {
 public:
  // The extra element holds the closing zero, so three characters take four WCHARs. The copy has
  // to be writable because InsertTypedText filters it and replaces its first character in place.
  explicit TypedCopy(const WCHAR* text, int length)
      : memory_(GlobalAlloc(GMEM_FIXED, sizeof(WCHAR) * static_cast<size_t>(length + 1))) {
    if (memory_ != nullptr) std::memcpy(data(), text, sizeof(WCHAR) * static_cast<size_t>(length + 1));
  }
  ~TypedCopy() {
    if (memory_ != nullptr) GlobalFree(memory_);
  }
  // The object owns its block: a second owner would free the same memory again.
  TypedCopy(const TypedCopy&) = delete;
  TypedCopy& operator=(const TypedCopy&) = delete;
  bool ok() const { return memory_ != nullptr; }
  WCHAR* data() const { return static_cast<WCHAR*>(memory_); }  // a fixed block is its own pointer

 private:
  HGLOBAL memory_;
};

// Caret and anchor land on the same offset, so no selection is left. After a Backspace by is -1:
// offset 5 becomes 4. The sum is narrowed to 16 bits, so it must stay within the block.
void MoveCaretAndAnchor(CEditorInstance* instance, int by) {
  PlaceCaretAndAnchor(instance, instance->caret.block, static_cast<uint16_t>(instance->caret.offset + by));
}

// Characters from the offset on that overwriting may replace: up to n, stopping at a break
// or the end of the text.
int CountOverwritable(const CTextBlock* block, int offset, int n) {
  // With "ab" and then a break after the offset, n = 5 gives 2; at the end of the block the answer
  // is 0.
  int k = 0;
  while (k < n && offset + k < block->length) {
    const WCHAR c = block->chars()[offset + k];
    if (c == 0 || IsBreak(c)) break;
    ++k;
  }
  return k;
}

// Looks at the characters on both sides of the offset; the two bounds tests keep the reads inside
// the text at the block's start and end.
bool NextToOptionalHyphen(const CTextBlock* block, int offset) {
  const WCHAR* text = block->chars();
  return (offset < block->length && text[offset] == kOptionalHyphen) || (offset > 0 && text[offset - 1] == kOptionalHyphen);
}

// An empty string counts as all letters, so the caller tests n > 0 first.
bool AllLetters(const WCHAR* text, int n) {
  for (int i = 0; i < n; ++i) {
    if (!IsCharAlphaW(text[i])) return false;
  }
  return true;
}

// The block-size policy before an insertion: an overgrown block is split (a failure matters
// only past the hard limits), a small one joins a neighbour.
ErrorCode KeepBlockSize(CEditorInstance* instance, int n) {
  CTextBlock* block = instance->caret.block;
  // Backspace comes with n = -1 and therefore never splits a block, though it may still merge one.
  if (n > 0 && NeedsSplit(block)) {
    const ErrorCode rc = SplitTextBlock(instance, block);
    if (rc != kOk && (block->length > kRefuseAboveLength || block->line_count > kRefuseAboveLines)) return rc;
    // The split may have put the caret into the other half, so the size test below has to look at
    // the caret's present block.
    block = instance->caret.block;
  }
  if (NeedsMerge(block)) {
    // The previous neighbour is preferred and the next one is used only in the first block; a lone
    // small block stays as it is. A failed merge is returned and stops the insertion.
    if (block->prev != nullptr) return MergeTextBlocks(instance, block->prev, block);
    if (block->next != nullptr) return MergeTextBlocks(instance, block, block->next);
  }
  return kOk;
}

void NotifyFieldText(HWND window, CEditorInstance* instance) {
  if (instance->current_field_id == 0) return;
  QueueNotification(instance, QDN_FIELDTEXTCHANGED, instance->current_field_id, 1);
  MarkFormFieldChanged(window, instance);
}

// Steps after the checks: the insertion (or the one-character Backspace) itself and the
// repairs after it.
uint32_t InsertAtCaret(CEditorInstance* instance, WCHAR* text, int n, bool in_place, uint32_t flags) {
  const bool backward = n < 0;
  CTextBlock* block = instance->caret.block;
  const uint16_t offset = instance->caret.offset;
  // The bit is cleared by each edit and set again only for letters, so a typed space or a
  // Backspace ends the postponement.
  instance->behaviour_options &= ~behaviour_bits::kParagraphRecheck;
  if (instance->check_callback != nullptr && n > 0 && AllLetters(text, n)) {
    // A word typed letter by letter is checked when the caret leaves it.
    instance->behaviour_options |= behaviour_bits::kParagraphRecheck;
  }
  uint32_t edit = flags | (backward ? edit_flags::kKeepFirstFormat : 0);
  if (instance->behaviour_options & behaviour_bits::kParagraphRecheck) edit |= edit_flags::kNoProofingRecheck;
  // A deletion goes through the same store call with length -1 and no text. For an insertion the
  // flag before edit tells whether characters are added (true) or overwritten in place (false).
  const ErrorCode rc = backward ? InsertDeleteText(instance, block, offset, -1, nullptr, true, edit)
                                : InsertDeleteText(instance, block, offset, n, text, !in_place, edit);
  if (rc != kOk) return EditResult(rc, kStatusRefused);
  MoveCaretAndAnchor(instance, n);
  // Overwriting leaves the length alone; a Backspace adds -1 here.
  if (!in_place) instance->pending_insertion_length += n;
  ErrorCode repair = kOk;
  // Styles are applied again when a paragraph mark was typed or deleted. The deleted mark can no
  // longer be read from the text, so the request bit set by InsertTypedText before the edit stands
  // for it.
  if ((n > 0 && text[0] == kParagraphMark) ||
      (backward && (instance->layout_request_bits & kRequestFromPreviousParagraph))) {
    repair = ReapplyStyles(instance, block);
  }
  if ((instance->layout_request_bits & kRequestFromSectionStart) && block->prev != nullptr) {
    const ErrorCode sync = SyncSectionsAcrossBlocks(instance, block, backward);
    // The first error is the one reported, but the section repair still runs after a failed style
    // repair. The status below is "changed" even with an error, because the text has already been
    // edited.
    if (repair == kOk) repair = sync;
  }
  return EditResult(repair, kStatusChanged);
}

}  // namespace

WCHAR NumberCellCharacter(WCHAR typed, WCHAR decimal_separator) {
  if (decimal_separator != u',') return typed;
  if (typed == u'.') return u',';
  if (typed == u',') return u'.';
  return typed;
}

// Answers for the single character before the caret and changes no text. The tests run from cheap
// position checks to field checks, and the first that fails decides whether there is a beep.
int CanDeleteBackward(CEditorInstance* instance) {
  const CaretPosition caret = instance->caret;
  const CTextBlock* block = caret.block;
  // The character to delete must be in the caret's own block. Offset 0 is refused, with a beep
  // only when another block comes before it.
  if (caret.offset == 0) {
    if (block->prev != nullptr) BeepForRefusal(instance);
    return kBackwardRefused;
  }
  const int32_t line = FindLineAtPosInBlock(block, caret.offset);
  // Only a caret at the very start of a line would join two lines. Line numbers count from 1, so
  // line > 1 also guarantees that the line above exists in this block.
  if (line > 1 && block->Line(static_cast<uint32_t>(line)).first_char == caret.offset) {
    const bool caret_line_stops = (block->Line(static_cast<uint32_t>(line)).cell_flags & kCaretLineNoJoin) != 0;
    const bool line_above_stops = (block->Line(static_cast<uint32_t>(line) - 1).cell_flags & kLineNoJoinBelow) != 0;
    if (caret_line_stops || line_above_stops) {
      BeepForRefusal(instance);
      return kBackwardRefused;
    }
  }
  // The range is the one character before the caret; a form field that accepts the edit overrides
  // the refusal.
  if (IsNodeRangeEditable(instance, block, caret.offset - 1, block, caret.offset) == 0 &&
      !CanEditFormFieldAt(instance, kFormFieldBackward)) {
    return kBackwardRefused;  // protection refuses silently
  }
  if (instance->field_count > 0 && !FieldRunsAllowBackward(block, caret.offset)) {
    BeepForRefusal(instance);
    return kBackwardRefused;
  }
  if (RangeCoversLockedFieldEnd(instance, PositionInDocument(instance, block, caret.offset))) {
    BeepForRefusal(instance);
    return kBackwardRefused;
  }
  return block->chars()[caret.offset - 1] == kParagraphMark ? kBackwardParagraphMark : kBackwardChar;
}

uint32_t InsertTypedText(HWND window, const WCHAR* typed, CEditorInstance* instance, uint32_t flags) {
  if (typed == nullptr || typed[0] == 0) return kStatusRefused;
  int n = TextLength(typed);
  TypedCopy copy(typed, n);
  if (!copy.ok()) return EditResult(QDERR_TYPEDTEXT_NOMEM, kStatusRefused);
  WCHAR* text = copy.data();
  // The two Backspace codes are commands, not text, and must not be filtered out as forbidden
  // characters.
  if (text[0] != kBackspace && text[0] != kCtrlBackspace) {
    n = DropXmlForbiddenCharacters(instance, text, n);
    if (n == 0) {
      BeepForRefusal(instance);
      return kStatusRefused;
    }
  }
  // Permission is tested before the caret moves, so a refusal leaves the selection as it was. The
  // move then extends the selection a word to the left, and as a plain Backspace the key deletes
  // that selection below.
  if (text[0] == kCtrlBackspace) {
    if (CanDeleteBackward(instance) == kBackwardRefused) return kStatusRefused;
    WindowDc dc(window);
    if (dc.get() != nullptr) (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 1, instance);
    (void)MoveCaretByCommand(window, instance, dc.get(), nullptr, kCaretExtendWordLeft);
    text[0] = kBackspace;
  }
  // Backspace right after a footnote reference first selects the reference.
  if (text[0] == kBackspace && ExpandCaretOverFootnoteRef(instance, kFootnoteKeyBackspace)) {
    (void)RedrawControl(window, nullptr, instance);
    // Nothing is deleted by this press; the next one finds the reference selected and takes the
    // selection path.
    return kStatusUnchanged;
  }
  // This must come before the caret is used, since deleting a selection moves it. A refused
  // deletion ends the call with the string not inserted.
  const uint32_t deleted = DeleteSelectionForInsert(window, instance, flags | kDeleteBeforeInsert);
  if (StatusOf(deleted) == kStatusRefused) return deleted;
  const bool selection_deleted = StatusOf(deleted) == kStatusChanged;
  // What a refusal from here on answers: a change when the selection went (or characters were
  // overwritten) before it.
  uint32_t nothing_inserted = selection_deleted ? kStatusChanged : kStatusUnchanged;
  const bool backspace = text[0] == kBackspace;
  if (backspace) {
    if (selection_deleted) {
      // A reference selected by the first press leaves an empty run of its format.
      (void)RemoveEmptyFootnoteRefRun(instance);
      NotifyFieldText(window, instance);
      return deleted;
    }
    const int backward = CanDeleteBackward(instance);
    // CanDeleteBackward has already beeped where a beep is due.
    if (backward == kBackwardRefused) return kStatusUnchanged;
    // From here on a negative n means Backspace, and each later step guarded by n > 0 is skipped
    // for it.
    n = -1;
    if (backward == kBackwardParagraphMark) instance->layout_request_bits |= kRequestFromPreviousParagraph;
    instance->layout_request_bits |= kLayoutBackspace;
  } else if (!IsFieldEditableAt(instance)) {
    BeepForRefusal(instance);
    return nothing_inserted;
  } else if (HasFootnotes(instance)) {
    // Text typed right behind a reference must not continue its superscript and mark.
    (void)ResetFormatAfterFootnoteRef(instance, instance->caret.block, instance->caret.offset, 0);
  }
  CTextBlock* block = instance->caret.block;
  if (CellHasFormulaAtPos(block, instance->caret.offset)) return nothing_inserted;
  if (block->cell_count() > 0 && IsNumberCellAt(block, instance->caret.offset)) {
    text[0] = NumberCellCharacter(text[0], GetModuleState().decimal_separator);
  }
  // Overwrite mode replaces characters up to the next break; what is left over is inserted.
  bool in_place = false;
  if ((instance->style_options & style_bits::kOverwrite) && n > 0) {
    const int offset = instance->caret.offset;
    const WCHAR at = offset < block->length ? block->chars()[offset] : 0;
    if (at != 0 && !IsBreak(at) && !IsBreak(text[0])) {
      // Typing "wxyz" over "ab" and a break gives k = 2: "wx" replaces "ab" here, and text and n
      // move on so that "yz" is inserted before the break. When k reaches n, the whole string is
      // left to InsertAtCaret as an in-place edit.
      const int k = CountOverwritable(block, offset, n);
      if (k >= n) {
        in_place = true;
      } else if (k > 0) {
        const ErrorCode rc = InsertDeleteText(instance, block, offset, k, text, false, flags);
        if (rc != kOk) return EditResult(rc, nothing_inserted);
        MoveCaretAndAnchor(instance, k);
        // Text has changed, so a later refusal must still report a change.
        nothing_inserted = kStatusChanged;
        text += k;
        n -= k;
      }
    }
  }
  if (n > 0 && text[0] == kOptionalHyphen && NextToOptionalHyphen(block, instance->caret.offset)) {
    return nothing_inserted;
  }
  // A maximum of 0 means no limit. With 98 characters, a maximum of 100 and n = 3, all three are
  // refused, not just the last. Overwriting adds no length and is exempt.
  if (instance->max_length != 0 && n > 0 && !in_place && instance->document_length + n > instance->max_length) {
    BeepForRefusal(instance);
    return nothing_inserted;
  }
  const ErrorCode size_rc = KeepBlockSize(instance, n);
  if (size_rc != kOk) return EditResult(size_rc, nothing_inserted);
  // Splitting or merging may have changed the caret's block, so the earlier pointer must not be
  // used any more.
  block = instance->caret.block;
  // Inside a table these breaks are not inserted as characters; the table split supplies the
  // result.
  if (n > 0 && (text[0] == 12 || text[0] == 14) && GetTableHandleAtPos(block, instance->caret.offset) != 0) {
    return SplitTableAtRow(window, instance, text[0]);
  }
  if (n > 0) {
    // Text typed on a keyboard of another character set takes that character set.
    const uint32_t language = ApplyInputLanguage(window, instance, 0, 0,
                                                 input_language_flags::kFromKeyboard | input_language_flags::kCharsetOnly);
    if (ErrorOf(language) != kOk) return EditResult(ErrorOf(language), nothing_inserted);
  }
  const uint32_t result = InsertAtCaret(instance, text, n, in_place, flags);
  // A change may carry a repair error in the upper bits, so the status alone decides whether cells
  // are recalculated and the field is reported.
  if (StatusOf(result) == kStatusChanged) {
    QueueCellRecalc(instance, instance->caret.block, instance->caret.offset, true);
    NotifyFieldText(window, instance);
  }
  return result;
}

}  // namespace qd
