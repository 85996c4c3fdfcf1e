// The writer's SaveBlockList (see save_block_list.h).
#include "io/save_block_list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

// The walks mark the list in use for their length, so nothing resizes it under them.
class InUse {
 public:
  // A counter and not a flag, so that walks can nest; AddSaveBlock refuses while it is above zero.
  explicit InUse(SaveBlockList* list) : list_(list) { ++list_->in_use; }
  ~InUse() { --list_->in_use; }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;

 private:
  SaveBlockList* list_;
};

// Searches from the end, so of two blocks with the same key the later one wins. Finding none is
// still kOk, so callers must test out->key. The copy shares the data pointer, and the list stays
// its owner.
ErrorCode FindLast(const SaveBlockList* list, uint16_t key, SaveBlock* out) {
  *out = SaveBlock{};
  if (list->count > 0 && list->blocks == nullptr) return kErrorSaveListNoArray;
  for (uint16_t i = list->count; i > 0; --i) {
    if (list->blocks[i - 1].key == key) {
      *out = list->blocks[i - 1];
      return kOk;
    }
  }
  return kOk;
}

// kind comes from the public function that was called, not from list->kind, and it picks the
// deallocator: delete[] for object data, GlobalFree for movable blocks. Calling the wrong function
// would mismatch the allocator.
void FreeAll(SaveBlockList* list, SaveBlockKind kind) {
  {
    InUse walking(list);
    for (uint16_t i = 0; list->blocks != nullptr && i < list->count; ++i) {
      SaveBlock& b = list->blocks[i];
      if (kind == SaveBlockKind::kObjectData) delete[] static_cast<uint8_t*>(b.data);
      else if (b.data != nullptr) (void)GlobalFree(static_cast<HGLOBAL>(b.data));
      b = SaveBlock{};
    }
  }
  delete[] list->blocks;
  list->blocks = nullptr;
  list->count = list->capacity = 0;
}

}  // namespace

bool ResizeSaveBlockList(SaveBlockList* list, uint16_t n, bool* failed) {
  *failed = false;
  // Only the array goes here. The data its entries point to is not freed, so it must have been
  // released before.
  if (n == 0) {
    const bool had = list->blocks != nullptr;
    delete[] list->blocks;
    list->blocks = nullptr;
    list->count = list->capacity = 0;
    return had;
  }
  const uint32_t wanted = std::max<uint32_t>(n, 2);
  if (list->blocks != nullptr && list->capacity >= wanted && list->capacity < 2 * wanted) return false;
  uint32_t capacity = wanted;
  // Starting empty, appends give capacities of 2, 4, 8 and so on. Doubling 40000 gives 80000 in 32
  // bits, which is cut to 65535 below to fit the field.
  if (list->blocks != nullptr && list->capacity < wanted) capacity = std::max<uint32_t>(wanted, 2u * list->capacity);
  if (list->blocks != nullptr && list->capacity >= 2 * wanted) capacity = std::max<uint32_t>(wanted, list->capacity / 2u);
  capacity = std::min<uint32_t>(capacity, 0xFFFF);
  auto* blocks = new (std::nothrow) SaveBlock[capacity]();
  if (blocks == nullptr) {
    *failed = true;
    return false;
  }
  const uint16_t kept = static_cast<uint16_t>(std::min<uint32_t>(list->count, capacity));
  if (kept > 0) std::memcpy(blocks, list->blocks, sizeof(SaveBlock) * kept);
  delete[] list->blocks;
  list->blocks = blocks;
  list->capacity = static_cast<uint16_t>(capacity);
  list->count = kept;
  return true;
}

// On an error nothing was stored, so block.data still belongs to the caller.
ErrorCode AddSaveBlock(SaveBlockList* list, const SaveBlock& block) {
  if (list->in_use > 0) return kErrorSaveListInUse;
  if (list->count > 0 && list->blocks == nullptr) return kErrorSaveListNoArray;
  // At 65535 the count + 1 below would wrap to 0, which ResizeSaveBlockList takes as a request to
  // delete the array.
  if (list->count == 0xFFFF) return kErrorSaveListNoArray;
  bool failed = false;
  if (list->count == list->capacity) (void)ResizeSaveBlockList(list, static_cast<uint16_t>(list->count + 1), &failed);
  if (failed) return kErrorSaveListNoArray;
  list->blocks[list->count++] = block;
  return kOk;
}

ErrorCode FindSaveBlock(const SaveBlockList* list, uint16_t key, SaveBlock* out) { return FindLast(list, key, out); }

ErrorCode GetObjectSaveBlock(const SaveBlockList* list, uint16_t key, SaveBlock* out) {
  return FindLast(list, key, out);
}

uint64_t GetSaveBlocksTotalSize(const SaveBlockList* list) {
  if (list->count > 0 && list->blocks == nullptr) return 0;
  // The sum is 64-bit because up to 65535 sizes of 32 bits each can exceed 32 bits.
  uint64_t total = 0;
  for (uint16_t i = 0; i < list->count; ++i) {
    total += list->kind == SaveBlockKind::kObjectData ? list->blocks[i].a : list->blocks[i].b;
  }
  return total;
}

void FreeSaveBlocks(SaveBlockList* list) { FreeAll(list, SaveBlockKind::kFootnoteText); }

void FreeObjectSaveBlocks(SaveBlockList* list) {
  FreeAll(list, SaveBlockKind::kObjectData);
  if (list->image_control != nullptr) DestroyWindow(list->image_control);
  // Cleared so that a second call does not destroy the window again.
  list->image_control = nullptr;
}

}  // namespace qd
