// SaveBlockList: the costly data the native writer makes once in its measuring pass and
// writes in its writing pass: object data (key: object id, a new[] block and its size) and
// footnote texts (key: footnote id, a movable image block with the offset and size of its
// pieces).
//
// count <= capacity; the entries beyond count are zero; the array is never resized while
// in_use > 0 (11843). A list with a count but no array is broken (11841).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

constexpr ErrorCode kErrorSaveListInUse = 11843;
constexpr ErrorCode kErrorSaveListNoArray = 11841;

struct SaveBlock {
  uint16_t key;  // object id or footnote id; 0 in an empty slot
  void* data;    // object data: new[] bytes; footnote text: a movable image block (HGLOBAL)
  uint32_t a;    // object data: its size; footnote text: the offset of the pieces (14)
  uint32_t b;    // footnote text: the size of the pieces
};
static_assert(sizeof(SaveBlock) == 24);
static_assert(offsetof(SaveBlock, data) == 8 && offsetof(SaveBlock, a) == 16 && offsetof(SaveBlock, b) == 20);

enum class SaveBlockKind : uint8_t { kObjectData, kFootnoteText };

struct SaveBlockList {
  SaveBlock* blocks = nullptr;
  uint16_t count = 0;
  uint16_t capacity = 0;
  uint16_t in_use = 0;
  SaveBlockKind kind = SaveBlockKind::kObjectData;
  HWND image_control = nullptr;  // object lists: the hidden image control, destroyed with the list
};

// Sets the capacity for n entries: 0 frees the array; the capacity kept is at least max(n, 2)
// and less than twice it (growing at least doubles, shrinking halves). True when the array
// was replaced. False and unchanged when memory is short.
bool ResizeSaveBlockList(SaveBlockList* list, uint16_t n, bool* failed);
// Appends a block; the list takes over its data.
[[nodiscard]] ErrorCode AddSaveBlock(SaveBlockList* list, const SaveBlock& block);
// Copies the last block with the key; none leaves out's key 0.
[[nodiscard]] ErrorCode FindSaveBlock(const SaveBlockList* list, uint16_t key, SaveBlock* out);
// The same for an object list.
[[nodiscard]] ErrorCode GetObjectSaveBlock(const SaveBlockList* list, uint16_t key, SaveBlock* out);
// The data bytes the list holds (object data sizes, or footnote piece sizes); 0 for a broken list.
uint64_t GetSaveBlocksTotalSize(const SaveBlockList* list);
// Frees the footnote texts (movable blocks) and the array.
void FreeSaveBlocks(SaveBlockList* list);
// Frees the object data (new[]), the array and the hidden image control.
void FreeObjectSaveBlocks(SaveBlockList* list);

}  // namespace qd
