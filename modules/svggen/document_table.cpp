// The process table of live documents (see document_access.h).
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "document_access.h"

namespace qdsvg {
namespace {

// Bit 47 clear, unlike qdwin's handles, so the two kinds of value never meet.
constexpr uint64_t kTag = 0xFFFF530000000000ull;
// Covers the top 24 bits; below them lie 16 bits of generation and 24 bits of slot index.
constexpr uint64_t kTagMask = 0xFFFFFF0000000000ull;
// Keeps the highest index at 0xFFFFFF, so it cannot spill into the generation bits.
constexpr uint32_t kMaxSlots = 1u << 24;

// An empty document pointer marks a free slot; the generation outlives the document, so it can
// tell the slot's successive users apart.
struct Slot {
  std::shared_ptr<Document> document;
  uint16_t generation = 1;
};

// Every live document; guarded by its mutex. Slot 0 is never used.
struct Table {
  std::mutex mutex;
  std::vector<Slot> slots;
  std::vector<uint32_t> free_slots;
  size_t live = 0;
};

Table& GetTable() {
  static Table* table = new Table();  // never destroyed: documents may be freed at exit
  return *table;
}

// Generation 1 in slot 5 gives 0xFFFF530001000005.
uint64_t Encode(uint16_t generation, uint32_t index) {
  return kTag | (static_cast<uint64_t>(generation) << 24) | index;
}

// Call with the table's mutex held, and use the result only while it is held: a later registration
// can grow the vector and move the slots.
Slot* Decode(Table& table, HSVGDOC handle) {
  auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
  if ((value & kTagMask) != kTag) return nullptr;
  uint32_t index = value & 0xFFFFFF;
  auto generation = static_cast<uint16_t>((value >> 24) & 0xFFFF);
  if (index == 0 || index >= table.slots.size()) return nullptr;
  Slot& slot = table.slots[index];
  // Refuses an old handle whose slot is empty or has since been given to another document.
  if (!slot.document || slot.generation != generation) return nullptr;
  return &slot;
}

}  // namespace

HSVGDOC RegisterDocument(std::unique_ptr<Document> document) {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  try {
    if (table.slots.empty()) table.slots.resize(1);
    uint32_t index;
    if (!table.free_slots.empty()) {
      index = table.free_slots.back();
      table.free_slots.pop_back();
    } else {
      if (table.slots.size() >= kMaxSlots) return nullptr;
      table.slots.emplace_back();
      index = static_cast<uint32_t>(table.slots.size() - 1);
    }
    Slot& slot = table.slots[index];
    slot.document = std::shared_ptr<Document>(std::move(document));
    ++table.live;
    return reinterpret_cast<HSVGDOC>(static_cast<uintptr_t>(Encode(slot.generation, index)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool UnregisterDocument(HSVGDOC handle) {
  // Locals are destroyed in reverse order, so this must stay declared before the lock for the
  // document to be freed outside it.
  std::shared_ptr<Document> doomed;  // freed after the table is unlocked
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  Slot* slot = Decode(table, handle);
  if (slot == nullptr) return false;
  doomed = std::move(slot->document);
  slot->document.reset();
  // A slot freed at generation 1 is next handed out at generation 2, so the old handle no longer
  // matches in Decode. Zero is skipped when the count wraps.
  ++slot->generation;
  if (slot->generation == 0) slot->generation = 1;
  auto index = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) & 0xFFFFFF);
  try {
    table.free_slots.push_back(index);
  } catch (const std::bad_alloc&) {
    // The slot is lost for reuse: harmless.
  }
  --table.live;
  return true;
}

std::shared_ptr<Document> FindDocument(HSVGDOC handle) {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  Slot* slot = Decode(table, handle);
  // The pointer is copied under the lock, so the caller's share keeps the document alive even if
  // it is unregistered straight afterwards.
  return slot != nullptr ? slot->document : nullptr;
}

size_t CountDocuments() {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.live;
}

}  // namespace qdsvg
