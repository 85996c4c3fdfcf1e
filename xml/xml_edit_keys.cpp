/*
 * Turns editing keys into operations on whole XML elements. HandleXmlEditKey checks that a
 * document is bound and the caret's block has entries, then hands the key to Tab, Enter or
 * BackspaceOrDelete; the last two work out the entry concerned and go on to Split or Join. Those
 * write pending text to the DOM, let the element operation change DOM and text together, and then
 * move the characters that belong elsewhere. A result of 0 leaves the key to ordinary handling.
 */
#include "xml/xml_edit_keys.h"

#include <string>

#include "core/editor_instance.h"
#include "core/window_dc.h"
#include "edit/edit_positions.h"
#include "edit/selection_ends.h"
#include "format/style_sheet.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "qd34.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "undo/undo_list.h"
#include "xml/xml_document_state.h"
#include "xml/xml_element_lookup.h"
#include "xml/xml_element_ops.h"

namespace qd {
namespace {

constexpr uint32_t kTaken = 0x10000;
constexpr uint16_t kShift = 0x4;
constexpr uint16_t kCtrl = 0x8;
constexpr uint16_t kProtected = 0x10;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 10;
constexpr int kDelete = 12;

bool IsProtected(const XmlElementEntry& entry) {
  return entry.style != nullptr && (entry.style->format.xml_flags & kProtected) != 0;
}

bool HasSelection(const CEditorInstance* instance) {
  return instance->caret.block != instance->anchor.block || instance->caret.offset != instance->anchor.offset;
}

// Number 0 without a parent makes the element operations find the element from the caret, so the
// caret must stand in the intended element before the call.
XmlTarget TargetAtCaret(StyleNode* style) { return XmlTarget{style, 0, nullptr, 0}; }

// The DOM changed under the text: no undo step may put the old text back.
void DropUndoHistory(CEditorInstance* instance) { (void)ClearUndoList(instance->undo_list); }

void Relayout(HWND window, CEditorInstance* instance) {
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  (void)ReformatAndDisplay(window, dc.get(), nullptr, instance, kReformatChanged);
}

uint32_t Tab(HWND window, CEditorInstance* instance, uint16_t modifiers) {
  if (modifiers & kCtrl) return 0;
  const uint32_t n = GetXmlElementAtCaret(instance, nullptr, nullptr);
  // From entry 1, Shift+Tab gives 0 and is refused. From 0 the unsigned subtraction wraps to a
  // huge number, which SelectXmlElement does not find, so that is refused too.
  const uint32_t target = (modifiers & kShift) ? n - 1 : n + 1;
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  if (target < 1 || SelectXmlElement(window, instance, dc.get(), target) == 0) BeepForRefusal(instance);
  return kTaken;
}

// The new element of the same name after this one takes the text from the caret on; only
// when the DOM accepted it does that text leave the old element.
uint32_t Split(HWND window, CEditorInstance* instance, CTextBlock* block, uint16_t index) {
  // A copy, not a reference: the calls below can rework the block's entry array while the old end
  // and style are still needed.
  const XmlElementEntry entry = block->elements[index - 1u];
  const uint16_t caret = instance->caret.offset;
  // Enter has checked that the caret lies within start and end, so this range cannot be reversed.
  // With the caret at the end the tail is empty.
  std::u16string tail(block->chars() + caret, block->chars() + entry.end);
  const uint32_t number = CountXmlEntriesBefore(instance, block) + index;
  QDXMLELEMENTREQUEST request{};
  request.size = 32;
  request.placement = 2;
  // Both request bits: no placeholder, so an empty tail gives an empty element, and the caret goes
  // to the start of the new text.
  request.flags = 3;
  request.name = entry.style->name;
  ErrorCode error = kOk;
  if (SyncXmlTextToDom(instance->xml_state, instance) != kOk) return kTaken;
  const LRESULT inserted =
      InsertXmlElement(window, instance, request, TargetAtCaret(entry.style), tail.c_str(), &error);
  // An answer of 1 means validation refused the element and it was taken out again; the text is
  // still whole, so nothing has to be undone here.
  if (inserted != 2) return kTaken | error;
  DropUndoHistory(instance);
  if (!tail.empty() && BoundXmlState(instance) != nullptr) {
    // Deletes backwards from the old end, which still holds because the new element went in behind
    // it. With "abcdef" at 0 to 6 and the caret at 3, the tail is "def", and removing 3 characters
    // before 6 leaves "abc".
    error = InsertDeleteText(instance, block, entry.end, -static_cast<int>(tail.size()), nullptr, true, 0);
    if (error == kOk) error = SyncXmlTextToDom(instance->xml_state, instance);
  }
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  Relayout(window, instance);
  MoveCaretToXmlElement(window, instance, dc.get(), number + 1);
  return kTaken | error;
}

// The element at the caret goes from the DOM first; only then does its text join the
// element before it, so a refusal leaves everything as it was.
uint32_t Join(HWND window, CEditorInstance* instance, CTextBlock* block, uint16_t index) {
  const XmlElementEntry entry = block->elements[index - 1u];
  // The entry's own global number is the count before the block plus index, so one less is its
  // predecessor. Removing the later element does not shift that number.
  const uint32_t previous = CountXmlEntriesBefore(instance, block) + index - 1u;
  // Taken now because RemoveXmlElement deletes these characters from the block.
  const std::u16string moving(block->chars() + entry.start, block->chars() + entry.end);
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  // Delete arrives with the caret still in the element before. Without this move the removal would
  // look up that element instead of this one.
  SetCaretAt(window, instance, dc.get(), block, entry.start, false);
  ErrorCode error = SyncXmlTextToDom(instance->xml_state, instance);
  if (error != kOk) return kTaken | error;
  const LRESULT removed = RemoveXmlElement(window, instance, TargetAtCaret(entry.style), &error);
  if (removed != 2) return kTaken | error;
  DropUndoHistory(instance);
  uint16_t start = 0, end = 0;
  CTextBlock* target = FindXmlElementByNumber(instance, previous, &start, &end);
  if (target == nullptr) return kTaken | xml_error::kTextGone;
  if (!moving.empty()) {
    error = InsertDeleteText(instance, target, end, static_cast<int>(moving.size()), moving.c_str(), true, 0);
    if (error == kOk) error = SyncXmlTextToDom(instance->xml_state, instance);
  }
  Relayout(window, instance);
  // end is where the earlier text stopped before the insertion, so the caret lands on the seam.
  SetCaretAt(window, instance, dc.get(), target, end, true);
  return kTaken | error;
}

uint32_t BackspaceOrDelete(HWND window, CEditorInstance* instance, int code) {
  CTextBlock* block = instance->caret.block;
  if (code == kDelete && instance->caret.offset >= block->length) return 0;
  if (HasSelection(instance)) return 0;
  // Both keys look at the entry that starts at p. With entries 0 to 3 and 4 to 7, Backspace at 4
  // and Delete at 3 both give p 4 and so the second entry.
  const uint32_t p = instance->caret.offset + (code == kDelete ? 1u : 0u);
  const uint16_t i = static_cast<uint16_t>(FindXmlElementEntry(block->elements.data(), p, block->element_count()) + 1);
  const XmlElementEntry& e = block->elements[i - 1u];
  if (e.start != p) return 0;
  // The first entry of a block has no predecessor here to join, and this check must come before
  // elements[i - 2] is read.
  if (IsProtected(e) || i == 1) {
    BeepForRefusal(instance);
    return kTaken;
  }
  const XmlElementEntry& before = block->elements[i - 2u];
  if (IsProtected(before)) {
    BeepForRefusal(instance);
    return kTaken;
  }
  // Equal styles stand for equal element names. A border between different styles swallows the key
  // without a beep and changes nothing.
  if (before.style == e.style && e.style != nullptr) return Join(window, instance, block, i);
  return kTaken;
}

uint32_t Enter(HWND window, CEditorInstance* instance) {
  if (HasSelection(instance)) {
    BeepForRefusal(instance);
    return kTaken;
  }
  CTextBlock* block = instance->caret.block;
  const uint16_t caret = instance->caret.offset;
  const uint16_t i =
      static_cast<uint16_t>(FindXmlElementEntry(block->elements.data(), caret, block->element_count()) + 1);
  const XmlElementEntry& entry = block->elements[i - 1u];
  // After the last entry the text belongs to no element: ordinary typing.
  if (caret < entry.start || caret > entry.end) return 0;
  if (IsProtected(entry) || entry.style == nullptr) {
    BeepForRefusal(instance);
    return kTaken;
  }
  return Split(window, instance, block, i);
}

}  // namespace

uint32_t HandleXmlEditKey(HWND window, CEditorInstance* instance, int code, uint16_t modifiers) {
  if (BoundXmlState(instance) == nullptr) return 0;
  const CTextBlock* block = instance->caret.block;
  // The handlers rely on this: for an empty array FindXmlElementEntry returns 0xFFFF, and the
  // index arithmetic would then leave the array.
  if (block == nullptr || block->elements.empty()) return 0;
  switch (code) {
    case kTab: return Tab(window, instance, modifiers);
    case kEnter: return Enter(window, instance);
    case kBackspace:
    case kDelete: return BackspaceOrDelete(window, instance, code);
    default: return 0;
  }
}

}  // namespace qd
