/*
 * Builds the record in stages: count everything, allocate the four arrays, then fill them through
 * LockedArray. Cells and objects are filled in a second walk over the text blocks, where
 * ParagraphCounter turns positions within a block into document-wide paragraph numbers. A text
 * frame leads through NestedIndexOf back into BuildPdfDocumentIndex, so indexes nest as deep as
 * the frames do. When a stage fails, the later ones are skipped and FreePdfDocumentIndex clears
 * up, which works because the record starts zeroed and holds its counts before the first array
 * exists.
 */
#include "io/pdf_document_index.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <span>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/wide_string.h"
#include "format/char_format_ops.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "qdwin/windows.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/text_block.h"
#include "tables/cell_format.h"
#include "tables/table_store.h"

namespace qd {
namespace {

// Byte offsets of fields in the record. Several 8-byte handles sit at offsets that are not
// multiples of 8, such as 4, 28 and 52, so fields are reached through Put and Get and not through
// typed pointers.
constexpr size_t kSectionArrayField = 4;
constexpr size_t kTableCountField = 24;
constexpr size_t kTableArrayField = 28;
constexpr size_t kCellCountField = 36;
constexpr size_t kCellArrayField = 40;
constexpr size_t kObjectCountField = 48;
constexpr size_t kObjectArrayField = 52;
constexpr size_t kLanguageField = 60;
constexpr uint16_t kHeaderRowCell = 8;
constexpr uint16_t kMergeBits = 0x7;
constexpr uint32_t kWholeDocument = 1;

// The width written is that of T, so calls name T wherever the argument's own type could differ
// from the field's width.
template <typename T>
void Put(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof(value));
}

template <typename T>
T Get(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

HGLOBAL ArrayAt(const uint8_t* record, size_t field) { return reinterpret_cast<HGLOBAL>(Get<uint64_t>(record + field)); }

// An array block held locked while the index fills it.
class LockedArray {
 public:
  // at() stays null both for an array that was never allocated and for a failed lock; the fill
  // functions tell the two apart by the entry count.
  LockedArray(uint8_t* record, size_t field) : block_(ArrayAt(record, field)) {
    if (block_ != nullptr) at_ = static_cast<uint8_t*>(GlobalLock(block_));
  }
  ~LockedArray() {
    if (at_ != nullptr) GlobalUnlock(block_);
  }
  LockedArray(const LockedArray&) = delete;
  LockedArray& operator=(const LockedArray&) = delete;
  uint8_t* at() const { return at_; }

 private:
  HGLOBAL block_;
  uint8_t* at_ = nullptr;
};

// Paragraph numbers by block: the paragraphs before a block (each block's last paragraph
// goes on in the next one), so that every number comes from one walk. Records come mostly in
// text order, so each kind of lookup keeps a cursor that only moves forward; a step back (a
// nested cell's end before its enclosing cell's) searches.
class ParagraphCounter {
 public:
  class Cursor {
   public:
    // The block's 0-based paragraph holding the 0-based character.
    uint16_t At(const CTextBlock* block, int character) {
      // Indexes count within one block, so a new block starts the cursor again at 0.
      if (block != block_) {
        block_ = block;
        index_ = 0;
      }
      const uint16_t count = block->paragraph_count();
      const ParagraphEntry* entries = block->paragraphs.data();
      // True when the paragraph lies wholly before the character, as ends are exclusive: with ends
      // 5 and 9, character 4 belongs to index 0 and character 5 to index 1.
      const auto held = [character](const ParagraphEntry& e) {
        return EndPosition(e.end) <= static_cast<uint32_t>(character);
      };
      // The paragraph before the cursor reaches past the character, so the target lies further
      // back. The search covers only the entries before index_, and the forward loop below then
      // has nothing to add.
      if (index_ > 0 && !held(entries[index_ - 1])) {
        index_ = static_cast<uint16_t>(std::partition_point(entries, entries + index_, held) - entries);
      }
      while (index_ + 1 < count && held(entries[index_])) ++index_;
      // The loop stops at the last paragraph, so a character at or behind the last end gets that
      // paragraph's index.
      return index_;
    }

   private:
    const CTextBlock* block_ = nullptr;
    uint16_t index_ = 0;
  };

  // The document-wide number of the paragraph holding the block's character.
  int32_t At(Cursor* cursor, const CTextBlock* block, int character) const {
    if (block->paragraph_count() == 0) return before_;
    return before_ + cursor->At(block, character) + 1;
  }
  // The shared paragraph is counted once. After a first block of 3 paragraphs before_ is 2, so
  // index 0 of the second block gives 3, the same number as index 2 of the first block.
  void Past(const CTextBlock* block) { before_ += block->paragraph_count() - 1; }

 private:
  int32_t before_ = 0;
};

// A global copy of the text with its terminator; null for none or an empty one.
HGLOBAL TextBlockOf(const WCHAR* text) {
  if (text == nullptr || text[0] == 0) return nullptr;
  size_t units = 0;
  while (text[units] != 0) ++units;
  // Only the characters are copied below; the terminator comes from the zero fill.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (units + 1) * sizeof(WCHAR));
  if (block == nullptr) return nullptr;
  if (void* at = GlobalLock(block)) {
    std::memcpy(at, text, units * sizeof(WCHAR));
    GlobalUnlock(block);
  }
  return block;
}

// The text frame's own index in a 92-byte global block; null when it has none or fails.
HGLOBAL NestedIndexOf(HWND frame) {
  HGLOBAL handle = IsEditorWindow(frame) ? GetInstanceHandle(frame) : nullptr;
  if (handle == nullptr) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kPdfDocumentIndexSize);
  if (block == nullptr) return nullptr;
  auto* inner = static_cast<const CEditorInstance*>(GlobalLock(handle));
  auto* record = static_cast<uint8_t*>(GlobalLock(block));
  ErrorCode error = kOk;
  // A failed build has already freed its own arrays, so only the 92-byte block is left to free
  // here.
  const bool built = inner != nullptr && record != nullptr && BuildPdfDocumentIndex(inner, record, &error) != nullptr;
  if (record != nullptr) GlobalUnlock(block);
  if (inner != nullptr) GlobalUnlock(handle);
  if (built) return block;
  GlobalFree(block);
  return nullptr;
}

// A count of 0 leaves the field zero, which reads back as no array. The handle goes into the
// record at once, so a failure in a later stage still finds and frees it.
ErrorCode Allocate(uint8_t* record, size_t field, uint32_t count, uint32_t entry_size) {
  if (count == 0) return kOk;
  // Widening count first keeps the product from wrapping in 32 bits.
  HGLOBAL array = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t{count} * entry_size);
  if (array == nullptr) return kErrorIndexNoMemory;
  Put(record + field, reinterpret_cast<uint64_t>(array));
  return kOk;
}

ErrorCode FillSections(const CEditorInstance* instance, uint8_t* record, uint32_t count) {
  LockedArray entries(record, kSectionArrayField);
  if (entries.at() == nullptr) return kErrorIndexNoMemory;
  for (uint32_t n = 1; n <= count; ++n) {
    int32_t range[2] = {0, 0};
    // The count is at least 1 even when no section was found, so a missing range is accepted for
    // section 1, for which range starts as zeros. For later sections it is an error.
    if (GetSectionRange(instance, static_cast<int>(n), range) == 0 && n > 1) return kErrorIndexSection;
    uint8_t* entry = entries.at() + (n - 1) * kPdfSectionEntrySize;
    Put(entry, GetParagraphNumberAtPos(instance, range[0]));
    // The second number is one past the paragraph at the range's end: a section from paragraph 3
    // to paragraph 5 gets 3 and 6.
    Put(entry + 4, GetParagraphNumberAtPos(instance, range[1]) + 1);
  }
  return kOk;
}

ErrorCode FillTables(uint8_t* record, uint32_t count) {
  LockedArray entries(record, kTableArrayField);
  if (count != 0 && entries.at() == nullptr) return kErrorIndexNoMemory;
  for (uint32_t i = 0; i < count; ++i) {
    const int16_t handle = TableHandleAt(static_cast<uint16_t>(i));
    TableInfo info{};
    // A skipped slot keeps its zero-filled entry, so entry i still matches store slot i, and its
    // null name is harmless when the names are deleted.
    if (handle == 0 || !GetTableRecord(handle, &info)) continue;
    uint8_t* entry = entries.at() + i * kPdfTableEntrySize;
    Put<uint32_t>(entry, static_cast<uint32_t>(handle));
    Put<uint32_t>(entry + 4, info.rows);
    Put<uint32_t>(entry + 8, info.columns);
    // The record owns this copy; FreePdfDocumentIndex releases it with delete[].
    Put<uint64_t>(entry + 12, reinterpret_cast<uint64_t>(CWideString::CloneText(info.name)));
  }
  return kOk;
}

// The low three bits carry the merge flags and bit 8 marks a header row, so merge flags 2 in a
// header row give 10. When the format can't be read, the header bit stays off.
uint16_t CellFlags(const CellRecord& cell) {
  uint16_t flags = cell.merge_flags & kMergeBits;
  CellFormat format{};
  if (GetCellFormat(cell.format_id, &format) && (format.row_options & kRowHeader) != 0) flags |= kHeaderRowCell;
  return flags;
}

// The object list's entries by id. Anchors mostly come in id order (either way), so each
// search starts where the last one ended and gallops out from there: neighbours stay in the
// cache, and a document's objects cost no more each as the list grows.
class ObjectFinder {
 public:
  // Needs the entries in ascending id order. The step doubles until it passes the id, which leaves
  // a small range for the binary search.
  const ObjectListEntry* Find(uint16_t id) {
    ObjectList* list = Objects();
    if (list == nullptr || list->count() == 0) return nullptr;
    const std::span<ObjectListEntry> entries = list->entries();
    const size_t n = entries.size();
    // Clamped in case the list is shorter than it was at the last hit.
    const size_t at = last_ < n ? last_ : n - 1;
    size_t low = 0;
    size_t high = n;
    if (entries[at].id < id) {
      size_t step = 1;
      while (at + step < n && entries[at + step].id < id) step *= 2;
      // The entry half a step out was still below the id, so the range starts just after it. From
      // index 10 to a target at 15, the probes 11, 12 and 14 are below and 18 is not, which leaves
      // 15 to 18.
      low = at + step / 2 + 1;
      high = at + step < n ? at + step + 1 : n;
    } else if (entries[at].id > id) {
      size_t step = 1;
      while (step <= at && entries[at - step].id > id) step *= 2;
      low = step <= at ? at - step : 0;
      // high is exclusive, and the entry there is known to be above the id. From index 10 to a
      // target at 5, the probes 9, 8 and 6 are above and 2 is not, which leaves 2 to 5.
      high = at - step / 2;
    } else {
      return &entries[at];
    }
    const auto found = std::lower_bound(entries.begin() + static_cast<ptrdiff_t>(low),
                                        entries.begin() + static_cast<ptrdiff_t>(high), id,
                                        [](const ObjectListEntry& e, uint16_t wanted) { return e.id < wanted; });
    // A miss returns before last_ changes, so the next search starts from the last hit.
    if (found == entries.begin() + static_cast<ptrdiff_t>(high) || found->id != id) return nullptr;
    last_ = static_cast<size_t>(found - entries.begin());
    return &*found;
  }

 private:
  size_t last_ = 0;
};

void FillObject(const ObjectAnchor& anchor, int32_t paragraph, ObjectFinder* objects, uint8_t* entry) {
  // Id and paragraph are written before the lookup, so an anchor without a list entry still has
  // both, with the rest of its entry zero.
  Put<int32_t>(entry, anchor.object_id);
  Put<int32_t>(entry + 8, paragraph);
  const ObjectListEntry* object = objects->Find(static_cast<uint16_t>(anchor.object_id));
  if (object == nullptr) return;
  const int control = object->window != nullptr ? GetDlgCtrlID(object->window) : 0;
  Put<int32_t>(entry + 4, control);
  const WCHAR* description = object->description != nullptr ? object->description->Buffer() : nullptr;
  Put<uint64_t>(entry + 14, reinterpret_cast<uint64_t>(TextBlockOf(description)));
  // Only text frames get a nested index; for other objects the field stays zero and nothing is
  // freed for it.
  if (control == kTextFrameObjectId) Put<uint64_t>(entry + 22, reinterpret_cast<uint64_t>(NestedIndexOf(object->window)));
}

// Cells and objects, blocks in order and each block's records in order.
ErrorCode FillCellsAndObjects(const CEditorInstance* instance, uint8_t* record, uint32_t cells, uint32_t objects) {
  LockedArray cell_entries(record, kCellArrayField);
  LockedArray object_entries(record, kObjectArrayField);
  // A null address matters only when entries are due; with a count of 0 the loops never write
  // through it.
  if ((cells != 0 && cell_entries.at() == nullptr) || (objects != 0 && object_entries.at() == nullptr)) {
    return kErrorIndexNoMemory;
  }
  ParagraphCounter paragraphs;
  // Starts, ends and anchors each move forward at their own pace. One shared cursor would keep
  // stepping back and lose the benefit of the single walk.
  ParagraphCounter::Cursor cell_starts;
  ParagraphCounter::Cursor cell_ends;
  ParagraphCounter::Cursor anchors;
  ObjectFinder finder;
  uint8_t* cell = cell_entries.at();
  uint8_t* object = object_entries.at();
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (uint16_t i = 0; i < block->cell_count(); ++i) {
      const CellRecord& c = block->cells[i];
      Put<uint32_t>(cell, static_cast<uint32_t>(c.table_handle));
      // Cell and anchor positions count from 1 within the block, while the counter takes
      // characters from 0.
      Put<int32_t>(cell + 4, paragraphs.At(&cell_starts, block, c.first - 1));
      Put<int32_t>(cell + 8, paragraphs.At(&cell_ends, block, c.last - 1));
      Put<uint16_t>(cell + 12, CellFlags(c));
      // There is no bounds check: the array was sized from the same blocks' cell counts, so the
      // blocks must not change between counting and filling. The same holds for objects.
      cell += kPdfCellEntrySize;
    }
    for (uint16_t i = 0; i < block->anchor_count(); ++i) {
      const ObjectAnchor& anchor = block->anchors[i];
      FillObject(anchor, paragraphs.At(&anchors, block, anchor.position - 1), &finder, object);
      object += kPdfObjectEntrySize;
    }
    // This has to follow both loops, since cells and anchors of this block still need the count
    // from before it.
    paragraphs.Past(block);
  }
  return kOk;
}

}  // namespace

uint8_t* BuildPdfDocumentIndex(const CEditorInstance* instance, uint8_t* record, ErrorCode* error) {
  // Zeroed fields let FreePdfDocumentIndex handle a record that failed at any stage, so this must
  // come first.
  std::memset(record, 0, kPdfDocumentIndexSize);
  const CTextBlock* last = instance->last_block;
  // The number of the section holding the end of the text serves as the section count.
  const int sections = last != nullptr ? GetSectionNumberAtPos(instance, last, last->length) : 1;
  const auto section_count = static_cast<uint32_t>(sections > 0 ? sections : 1);
  const uint32_t table_count = TableStoreCount();
  uint32_t cell_count = 0;
  uint32_t object_count = 0;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    cell_count += block->cell_count();
    object_count += block->anchor_count();
  }
  CharFormatAnswer common{};
  GetSelectionCharFormat(instance, kWholeDocument, &common);
  Put(record, section_count);
  Put(record + kTableCountField, table_count);
  Put(record + kCellCountField, cell_count);
  // The counts must be in place before anything can fail, because freeing reads the table and
  // object counts from the record.
  Put(record + kObjectCountField, object_count);
  Put<uint16_t>(record + kLanguageField, common.language);
  ErrorCode rc = Allocate(record, kSectionArrayField, section_count, kPdfSectionEntrySize);
  if (rc == kOk) rc = Allocate(record, kTableArrayField, table_count, kPdfTableEntrySize);
  if (rc == kOk) rc = Allocate(record, kCellArrayField, cell_count, kPdfCellEntrySize);
  if (rc == kOk) rc = Allocate(record, kObjectArrayField, object_count, kPdfObjectEntrySize);
  if (rc == kOk) rc = FillSections(instance, record, section_count);
  if (rc == kOk) rc = FillTables(record, table_count);
  if (rc == kOk) rc = FillCellsAndObjects(instance, record, cell_count, object_count);
  *error = rc;
  if (rc == kOk) return record;
  FreePdfDocumentIndex(record);
  return nullptr;
}

// Releases what the entries point to first, then the arrays themselves. The 92 bytes stay with the
// caller, and the counts in them are left as they were.
void FreePdfDocumentIndex(uint8_t* record) {
  if (record == nullptr) return;
  if (HGLOBAL tables = ArrayAt(record, kTableArrayField)) {
    if (auto* at = static_cast<uint8_t*>(GlobalLock(tables))) {
      const uint32_t count = Get<uint32_t>(record + kTableCountField);
      for (uint32_t i = 0; i < count; ++i) delete[] reinterpret_cast<WCHAR*>(Get<uint64_t>(at + i * kPdfTableEntrySize + 12));
      GlobalUnlock(tables);
    }
  }
  if (HGLOBAL objects = ArrayAt(record, kObjectArrayField)) {
    if (auto* at = static_cast<uint8_t*>(GlobalLock(objects))) {
      const uint32_t count = Get<uint32_t>(record + kObjectCountField);
      for (uint32_t i = 0; i < count; ++i) {
        uint8_t* entry = at + i * kPdfObjectEntrySize;
        if (HGLOBAL text = reinterpret_cast<HGLOBAL>(Get<uint64_t>(entry + 14))) GlobalFree(text);
        if (HGLOBAL nested = reinterpret_cast<HGLOBAL>(Get<uint64_t>(entry + 22))) {
          if (auto* inner = static_cast<uint8_t*>(GlobalLock(nested))) {
            // The nested record must stay locked while its contents are freed, and its block is
            // freed only after the unlock.
            FreePdfDocumentIndex(inner);
            GlobalUnlock(nested);
          }
          GlobalFree(nested);
        }
      }
      GlobalUnlock(objects);
    }
  }
  for (size_t field : {kSectionArrayField, kTableArrayField, kCellArrayField, kObjectArrayField}) {
    if (HGLOBAL array = ArrayAt(record, field)) GlobalFree(array);
    // With the handles cleared, a second call on the same record finds nothing to free.
    Put<uint64_t>(record + field, 0);
  }
}

}  // namespace qd
