/*
 * Builds undo records for the style messages before the change is carried out. CaptureStyleUndo
 * picks the case by message and fills the record with a replay message, a kind and private copies
 * of the parameters; modify and create also get an inverse record that replays the opposite
 * message. Descriptions travel as one flat block, sized first and then written, whose inner
 * pointers aim into that same block. The styles dialog is recorded differently: AttachStyleChanges
 * walks the style tree twice, once to measure and once to write, and hands the finished list of
 * entries to the record.
 */
#include "undo/style_undo.h"

#include <cstring>
#include <initializer_list>

#include "core/editor_instance.h"
#include "format/style_description.h"
#include "format/style_description_ops.h"
#include "format/style_sheet.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

// Byte offsets into StyleDescription, which the code below reads and copies as raw bytes. A change
// to that struct's layout has to be carried into these numbers and into the bare offsets in
// MarkNewlyDefinedStyleAttributes.
constexpr size_t kDescriptionSize = 206;
constexpr size_t kParagraphBlockSize = 166;
constexpr size_t kNameAt = 2;
constexpr size_t kFaceAt = 12;
constexpr size_t kFollowingAt = 116;
constexpr size_t kBlockAt = 132;
constexpr size_t kNewlyDefinedAt = 124;
constexpr size_t kParentAt = 148;
static_assert(offsetof(StyleDescription, following_style) == kFollowingAt);
static_assert(offsetof(StyleDescription, list_attributes) == kBlockAt);
static_assert(offsetof(StyleDescription, parent_name) == kParentAt);

// Goes through memcpy because the fields sit at offsets that are not aligned for their type, such
// as a pointer at 2 or a 32-bit word at 22; a direct dereference there would be undefined
// behaviour.
template <typename T>
T ReadAt(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

const WCHAR* PointerAt(const uint8_t* bytes, size_t at) { return ReadAt<const WCHAR*>(bytes + at); }

// Counts the terminator, so an empty string takes 2 bytes and a null one 0. That difference lets a
// flat copy keep null and empty apart.
size_t StringBytes(const WCHAR* text) { return text == nullptr ? 0 : (WideLength(text) + 1) * sizeof(WCHAR); }

// Spans the range from 0 to the document's length. The captures that use it also return
// kRecOwnPositions with the flags, since the positions here are not the selection's.
void SetWholeDocument(const CEditorInstance* instance, UndoRecord* record) {
  record->caret_position = 0;
  record->anchor_position = instance->document_length;
}

// The handle is cast straight to a pointer without a lock, which works only because these blocks
// are fixed memory. Null when the allocation fails, so callers test it before attaching it to a
// record.
UndoRecord* NewInverse() {
  return static_cast<UndoRecord*>(static_cast<void*>(AllocCopyBlock(nullptr, sizeof(UndoRecord))));
}

// Searches the paragraph tree before the character tree, so a name present in both yields the
// paragraph style. Null for a null name, a sheet that cannot be had or an unknown name.
StyleNode* FindStyle(CEditorInstance* instance, const WCHAR* name) {
  SheetLock lock(instance->style_sheet);
  if (lock.get() == nullptr || name == nullptr) return nullptr;
  StyleNode* node = FindStyleByName(lock.get()->paragraph_root, name);
  if (node == nullptr) node = FindStyleByName(lock.get()->character_root, name);
  return node;
}

// The inverse of a modify: the style as it is now, found after the change by its new name.
ErrorCode MakeModifyInverse(CEditorInstance* instance, const WCHAR* target, const StyleDescription* change,
                            UndoRecord* record) {
  // Has to run before the change is applied, since it reads the style's present state through its
  // present name.
  StyleNode* node = FindStyle(instance, target);
  if (node == nullptr) return kOk;  // the handler refuses the change and the record is dropped
  StyleDescription old{};
  old.size = kDescriptionSize;
  uint8_t paragraph_block[kParagraphBlockSize] = {};
  // Writes only the first byte of the block's 16-bit size: 166 fits in one byte and the rest of
  // the array is zero, so the little-endian value reads as 166.
  paragraph_block[0] = kParagraphBlockSize;
  old.list_attributes = reinterpret_cast<ListAttributes*>(paragraph_block);
  ErrorCode rc = GetStyleDescription(*node, &old);
  if (rc != kOk) {
    // A failed read may have filled some strings already, so they are released on this path too.
    FreeStyleDescriptionStrings(&old);
    return rc;
  }
  // The marks are worked out from the description as it was read, so this step comes before the
  // next one rewrites its attribute bits.
  if (old.kind == 2) MarkNewlyDefinedStyleAttributes(&old, change);
  old.font_attributes = static_cast<int32_t>(InvertStyleLeaveBits(static_cast<uint32_t>(old.font_attributes)));
  const WCHAR* after_name = target;
  // The inverse is addressed by the name after the change but carries the name from before it.
  // Renaming "Body" to "Text" gives an inverse with wParam "Text" and a description named "Body";
  // a change with a null or empty name keeps "Body" in both places.
  old.name = target;
  if (change->name != nullptr && change->name[0] != 0) after_name = change->name;
  UndoRecord* inverse = NewInverse();
  if (inverse == nullptr) rc = undo_error::kNoMemory;
  if (rc == kOk) {
    // Attached before its blocks are filled: the failure paths below do not free it, so the record
    // must already own it.
    record->inverse = inverse;
    inverse->flags = kRecordKeepSelection;
    inverse->replay_message = QDM_MODIFYSTYLE;
    inverse->kind = 17;
    inverse->wparam_block = CopyStringBlock(after_name);
    rc = inverse->wparam_block == nullptr ? undo_error::kNoMemory : FlattenStyleDescription(&old, &inverse->lparam_block);
  }
  FreeStyleDescriptionStrings(&old);
  return rc;
}

// Returns 0 when the target or the change is null. A failure is reported through *error while the
// usual flags are still returned, so the caller has to check both.
uint32_t CaptureModify(WPARAM wparam, LPARAM lparam, CEditorInstance* instance, UndoRecord* record,
                       ErrorCode* error) {
  const auto* target = reinterpret_cast<const WCHAR*>(wparam);
  const auto* change = reinterpret_cast<const StyleDescription*>(lparam);
  record->replay_message = QDM_MODIFYSTYLE;
  record->kind = 17;
  SetWholeDocument(instance, record);
  constexpr uint32_t kFlags = kRecDropOnZero | kRecOwnPositions;
  if (change == nullptr || target == nullptr) return 0;
  record->wparam_block = CopyStringBlock(target);
  if (record->wparam_block == nullptr) {
    *error = undo_error::kNoMemory;
    return kFlags;
  }
  *error = FlattenStyleDescription(change, &record->lparam_block);
  // Runs only after the flattening has accepted the change's size of 206. The inverse reads
  // attributes of the change up to byte 184, which a shorter record would not have.
  if (*error == kOk) *error = MakeModifyInverse(instance, target, change, record);
  return kFlags;
}

// wParam is an optional string, copied only when it is not zero, while a null description gives 0
// and no usable record.
uint32_t CaptureCreate(WPARAM wparam, LPARAM lparam, CEditorInstance* instance, UndoRecord* record,
                       ErrorCode* error) {
  const auto* description = reinterpret_cast<const StyleDescription*>(lparam);
  record->replay_message = QDM_CREATESTYLE;
  record->kind = 15;
  SetWholeDocument(instance, record);
  constexpr uint32_t kFlags = kRecDropOnZero | kRecOwnPositions;
  if (description == nullptr) return 0;
  if (wparam != 0) {
    record->wparam_block = CopyStringBlock(reinterpret_cast<const WCHAR*>(wparam));
    if (record->wparam_block == nullptr) {
      *error = undo_error::kNoMemory;
      return kFlags;
    }
  }
  *error = FlattenStyleDescription(description, &record->lparam_block);
  // The inverse deletes the style by name, so a description with a null or empty name gets no
  // inverse. The record itself still stands, with its own copies.
  if (*error != kOk || description->name == nullptr || description->name[0] == 0) return kFlags;
  UndoRecord* inverse = NewInverse();
  if (inverse == nullptr) {
    *error = undo_error::kNoMemory;
    return kFlags;
  }
  record->inverse = inverse;
  inverse->flags = kRecordKeepSelection;
  inverse->replay_message = QDM_DELETESTYLE;
  inverse->kind = 16;
  inverse->lparam_block = CopyStringBlock(description->name);
  if (inverse->lparam_block == nullptr) *error = undo_error::kNoMemory;
  return kFlags;
}

// Limits the record to the one paragraph the message names. For a number that matches no paragraph
// the flags come back without kRecOwnPositions, because no positions were set.
uint32_t CaptureApplyParagraphStyle(WPARAM wparam, LPARAM lparam, CEditorInstance* instance, UndoRecord* record) {
  // A copy of wParam, because the lookup turns the document-wide paragraph number into one
  // relative to the block it finds. The record needs the original number and takes it from wparam.
  int32_t number = static_cast<int32_t>(wparam);
  const CTextBlock* block = number > 0 ? FindBlockOfParagraph(instance, &number) : nullptr;
  // The walk stops at the last block: a number beyond its paragraphs names none.
  if (block == nullptr || number < 1 || number > block->paragraph_count()) return kRecDropOnZero;
  const ParagraphEntry& entry = block->Paragraph(static_cast<uint32_t>(number));
  const int32_t start = GetBlockStartPos(instance, block);
  record->wparam_value = wparam;
  // Entry positions count from 1 within the block, hence the minus one. With a block starting at
  // 100 and a paragraph running from 21 to 40, the caret becomes 120 and the anchor 139.
  record->caret_position = start + entry.start - 1;
  record->anchor_position = start + static_cast<int32_t>(EndPosition(entry.end)) - 1;
  (void)lparam;
  return kRecDropOnZero | kRecOwnPositions;
}

// One style's entry (none when the dialog left it alone), written or measured.
ErrorCode SerializeStyleEntry(const StyleNode& node, uint8_t** cursor, size_t* size, uint32_t* count) {
  // An entry is its total size (4 bytes), its kind (4 bytes), a terminated name at offset 8 and,
  // except for a deletion, the flat description right after the name. A deleted style "Note" takes
  // 8 + 10 = 18 bytes.
  constexpr uint32_t kHeader = 8;
  uint32_t kind = 0;
  const WCHAR* name = nullptr;
  // Deletion is tested first and wins over the other flags; below, modified wins over new. Each
  // changed style thus yields exactly one entry.
  if (node.flags & style_flag::kDeleted) {
    kind = 2;
    name = node.name;
  } else if (node.flags & (style_flag::kNew | style_flag::kModified)) {
    kind = (node.flags & style_flag::kModified) ? 4 : 1;
    // A modified style is filed under its backup's name and a new one under its parent's. The
    // style's own current name goes into the description instead.
    const StyleNode* base = kind == 4 ? node.backup : node.parent;
    if (base == nullptr) return undo_error::kNoStyleBase;
    name = base->name;
  } else {
    return kOk;
  }
  const size_t name_bytes = StringBytes(name != nullptr ? name : u"");
  StyleDescription description;
  uint8_t paragraph_block[kParagraphBlockSize];
  size_t entry = kHeader + name_bytes;
  if (kind != 2) {
    InitStyleDescription(&description, paragraph_block);
    ErrorCode rc = GetStyleDescription(node, &description);
    // The description's name is set from the node itself, through a separate string that is
    // released further down once the flat copy has been made.
    BSTR own_name = rc == kOk ? SysAllocString(node.name) : nullptr;
    if (rc == kOk && own_name == nullptr) rc = undo_error::kNoMemory;
    description.name = own_name;
    entry += GetFlatStyleDescriptionSize(&description);
    // Flattened straight into its final place, since the pointers inside the copy are absolute
    // addresses. Moving the entry afterwards would leave them aimed at the old place.
    if (rc == kOk && cursor != nullptr) rc = FlattenStyleDescriptionInto(&description, *cursor + kHeader + name_bytes);
    if (own_name != nullptr) SysFreeString(own_name);
    FreeStyleDescriptionStrings(&description);
    if (rc != kOk) return rc;
  }
  // The size, the cursor and the count move only once everything above has succeeded. Both passes
  // compute the entry length the same way, so the written bytes match the measured ones.
  if (cursor != nullptr) {
    const auto entry_size = static_cast<uint32_t>(entry);
    std::memcpy(*cursor, &entry_size, sizeof(entry_size));
    std::memcpy(*cursor + 4, &kind, sizeof(kind));
    std::memcpy(*cursor + kHeader, name != nullptr ? name : u"", name_bytes);
    *cursor += entry;
  } else if (size != nullptr) {
    *size += entry;
  }
  if (count != nullptr) ++*count;
  return kOk;
}

}  // namespace

// Keeps bits 1 to 7 and bit 16, flips bits 10 to 13 and drops the rest. For example 0x404 keeps
// 0x4, loses 0x400 and gains 0x800, 0x1000 and 0x2000, giving 0x3804.
uint32_t InvertStyleLeaveBits(uint32_t word) {
  uint32_t result = word & 0x100FE;
  for (const uint32_t bit : {0x400u, 0x800u, 0x1000u, 0x2000u}) {
    if (!(word & bit)) result |= bit;
  }
  return result;
}

// An attribute counts as undefined at its own neutral value: null, 0, 0x8000, 0xFFFF or
// 0x80000000, depending on the field. Marks already present in the old description are kept, and
// the new one is only read.
void MarkNewlyDefinedStyleAttributes(StyleDescription* old_description, const StyleDescription* new_description) {
  auto* o = reinterpret_cast<uint8_t*>(old_description);
  const auto* n = reinterpret_cast<const uint8_t*>(new_description);
  uint32_t marks = ReadAt<uint32_t>(o + kNewlyDefinedAt);
  if (PointerAt(o, kFaceAt) == nullptr && PointerAt(n, kFaceAt) != nullptr) marks |= 0x1;
  if (ReadAt<uint16_t>(o + 20) == 0 && ReadAt<uint16_t>(n + 20) != 0) marks |= 0x2;
  const uint32_t old_word = ReadAt<uint32_t>(o + 22);
  const uint32_t new_word = ReadAt<uint32_t>(n + 22);
  // Four attributes share one word: 0x400 and up say undefined in the old one, 0x4 and up say set
  // in the new one. With i = 3, old 0x2000 and new 0x20 give the mark 0x20.
  for (uint32_t i = 0; i < 4; ++i) {
    if ((old_word & (0x400u << i)) && (new_word & (0x4u << i))) marks |= 0x4u << i;
  }
  if (ReadAt<uint16_t>(o + 26) == 0 && ReadAt<uint16_t>(n + 26) != 0) marks |= 0x40;
  if (ReadAt<uint32_t>(o + 30) == 0x80000000u && ReadAt<uint32_t>(n + 30) != 0x80000000u) marks |= 0x80;
  if (ReadAt<uint32_t>(o + 34) == 0x80000000u && ReadAt<uint32_t>(n + 34) != 0x80000000u) marks |= 0x100;
  if (ReadAt<uint16_t>(o + 178) == 0xFFFF && ReadAt<uint16_t>(n + 178) != 0xFFFF) marks |= 0x200;
  // Here a whole group of bits stands for one attribute: it is undefined when none of the group's
  // bits is set, and any one of them in the new word defines it.
  if (!(ReadAt<uint32_t>(o + 160) & 0x1000Fu) && (ReadAt<uint32_t>(n + 160) & 0x1000Fu)) marks |= 0x400;
  if (!(ReadAt<uint32_t>(o + 160) & 0x20070u) && (ReadAt<uint32_t>(n + 160) & 0x20070u)) marks |= 0x800;
  if (ReadAt<uint16_t>(o + 180) == 0x8000 && ReadAt<uint16_t>(n + 180) != 0x8000) marks |= 0x1000;
  if (ReadAt<uint16_t>(o + 182) == 0xFFFF && ReadAt<uint16_t>(n + 182) != 0xFFFF) marks |= 0x2000;
  std::memcpy(o + kNewlyDefinedAt, &marks, sizeof(marks));
}

// Must count exactly what FlattenStyleDescriptionInto writes. A description named "Body" with a
// paragraph block and no other strings needs 206 + 10 + 166 = 382 bytes.
size_t GetFlatStyleDescriptionSize(const StyleDescription* description) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(description);
  size_t size = kDescriptionSize + StringBytes(PointerAt(bytes, kNameAt)) + StringBytes(PointerAt(bytes, kFaceAt)) +
                StringBytes(PointerAt(bytes, kFollowingAt));
  if (ReadAt<const void*>(bytes + kBlockAt) != nullptr) size += kParagraphBlockSize;
  return size;
}

ErrorCode FlattenStyleDescriptionInto(const StyleDescription* description, uint8_t* out) {
  if (description->size != kDescriptionSize) return undo_error::kBadStyleRecord;
  const auto* in = reinterpret_cast<const uint8_t*>(description);
  std::memcpy(out, in, kDescriptionSize);
  size_t at = kDescriptionSize;
  for (const size_t field : {kNameAt, kFaceAt, kFollowingAt}) {
    const WCHAR* text = PointerAt(in, field);
    const uint8_t* aimed = nullptr;
    if (text != nullptr) {
      std::memcpy(out + at, text, StringBytes(text));
      aimed = out + at;
      at += StringBytes(text);
    }
    // Written for a null string as well, so the copy holds null there. For a description named
    // "Body" the name lands at 206 and the next piece at 216.
    std::memcpy(out + field, &aimed, sizeof(aimed));
  }
  const void* paragraph = ReadAt<const void*>(in + kBlockAt);
  const uint8_t* aimed = nullptr;
  if (paragraph != nullptr) {
    std::memcpy(out + at, paragraph, kParagraphBlockSize);
    aimed = out + at;
  }
  std::memcpy(out + kBlockAt, &aimed, sizeof(aimed));
  // The parent's name is an answer field whose string is not copied: no pointer to it stays.
  const void* none = nullptr;
  std::memcpy(out + kParentAt, &none, sizeof(none));
  return kOk;
}

// On success the caller owns the block; on failure *block stays null and nothing is left
// allocated.
ErrorCode FlattenStyleDescription(const StyleDescription* description, HGLOBAL* block) {
  *block = nullptr;
  if (description->size != kDescriptionSize) return undo_error::kBadStyleRecord;
  HGLOBAL copy = AllocCopyBlock(nullptr, GetFlatStyleDescriptionSize(description));
  if (copy == nullptr) return undo_error::kNoMemory;
  const ErrorCode rc = FlattenStyleDescriptionInto(description, static_cast<uint8_t*>(static_cast<void*>(copy)));
  if (rc != kOk) {
    GlobalFree(copy);
    return rc;
  }
  *block = copy;
  return kOk;
}

void InitStyleDescription(StyleDescription* description, uint8_t* block) {
  std::memset(static_cast<void*>(description), 0, sizeof(*description));
  description->size = kDescriptionSize;
  std::memset(block, 0, kParagraphBlockSize);
  const uint16_t size = kParagraphBlockSize;
  std::memcpy(block, &size, sizeof(size));
  description->list_attributes = reinterpret_cast<ListAttributes*>(block);
}

// A parent's entry always precedes those of its children, so a new style based on another new one
// comes after it. The first error ends the walk.
ErrorCode SerializeStyleChanges(const StyleNode* node, uint8_t** cursor, size_t* size, uint32_t* count) {
  if (node == nullptr) return kOk;
  ErrorCode rc = SerializeStyleEntry(*node, cursor, size, count);
  for (const StyleNode* child = node->first_child; child != nullptr && rc == kOk; child = child->next_sibling) {
    rc = SerializeStyleChanges(child, cursor, size, count);
  }
  return rc;
}

ErrorCode AttachStyleChanges(const CEditorInstance* instance, UndoRecord* record) {
  // Held over both passes, so the tree measured is the tree written.
  SheetLock lock(instance->style_sheet);
  if (lock.get() == nullptr || lock.get()->paragraph_root == nullptr) return kOk;
  const StyleNode* root = lock.get()->paragraph_root;
  size_t size = 0;
  uint32_t count = 0;
  ErrorCode rc = SerializeStyleChanges(root, nullptr, &size, &count);
  if (rc != kOk || count == 0) return rc;
  HGLOBAL block = AllocCopyBlock(nullptr, size);
  if (block == nullptr) return undo_error::kNoMemory;
  auto* cursor = static_cast<uint8_t*>(static_cast<void*>(block));
  // The second pass counts again from the start; without the reset three changed styles would be
  // recorded as six.
  count = 0;
  rc = SerializeStyleChanges(root, &cursor, nullptr, &count);
  if (rc != kOk) {
    GlobalFree(block);
    return rc;
  }
  // The old block is released only now that the new one is complete, so an earlier failure leaves
  // the record as it was.
  if (record->lparam_block != nullptr) GlobalFree(record->lparam_block);
  record->lparam_block = block;
  record->wparam_value = count;
  return kOk;
}

uint32_t CaptureStyleUndo(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                          UndoRecord* record, ErrorCode* error) {
  (void)window;
  switch (message) {
    // No parameters are copied for the dialog. What it changed is known only once it has closed,
    // and AttachStyleChanges then supplies the entry count and the entries.
    case QDM_STYLESDIALOG:
      record->replay_message = message;
      record->kind = 17;
      SetWholeDocument(instance, record);
      return kRecDropOnZero | kRecDropOnOne | kRecSubstitute | kRecOwnPositions;
    case QDM_APPLYSTYLE:
      record->replay_message = message;
      record->kind = 18;
      record->wparam_value = wparam;
      if (lparam != 0) {
        record->lparam_block = CopyStringBlock(reinterpret_cast<const WCHAR*>(lparam));
        if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
      }
      return kRecDropOnZero;
    case QDM_APPLYPARASTYLE:
      record->replay_message = message;
      record->kind = 18;
      record->lparam_block = CopyStringBlock(reinterpret_cast<const WCHAR*>(lparam));
      if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
      return CaptureApplyParagraphStyle(wparam, lparam, instance, record);
    case QDM_MODIFYSTYLE:
      return CaptureModify(wparam, lparam, instance, record, error);
    case QDM_DELETESTYLE:
      record->replay_message = message;
      record->kind = 16;
      SetWholeDocument(instance, record);
      record->lparam_block = CopyStringBlock(reinterpret_cast<const WCHAR*>(lparam));
      if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
      return kRecDropOnZero | kRecOwnPositions;
    case QDM_CREATESTYLE:
      return CaptureCreate(wparam, lparam, instance, record, error);
    default:
      return 0;
  }
}

}  // namespace qd
