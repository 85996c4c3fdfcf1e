#include "common/handle_table.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace qdwin {
namespace {

constexpr uint64_t kTag = 0xFFFF800000000000ull;
constexpr uint64_t kTagMask = 0xFFFFC00000000000ull;
constexpr uint32_t kMaxSlots = 1u << 24;

// Slots live in chunks that never move or go away, so that a lookup reads them without the
// mutex while another thread adds a handle: every window message looks its window up, and
// the lock was most of what a message cost.
constexpr uint32_t kChunkShift = 12;
constexpr uint32_t kChunkSlots = 1u << kChunkShift;
constexpr uint32_t kChunks = kMaxSlots / kChunkSlots;

// A slot's state as one word, kind and generation, so that a reader sees the pair a writer
// published and never half of an old one; kind None for a free slot.
uint64_t State(HandleKind kind, uint16_t generation) {
  return static_cast<uint64_t>(kind) | (static_cast<uint64_t>(generation) << 8);
}
HandleKind KindOf(uint64_t state) { return static_cast<HandleKind>(state & 0xFF); }
uint16_t GenerationOf(uint64_t state) { return static_cast<uint16_t>(state >> 8); }

struct Slot {
  std::atomic<uint64_t> state{State(HandleKind::None, 1)};
  std::atomic<void*> object{nullptr};
};

// The chunks stand outside the table, in static storage that needs no construction, so that
// a lookup (every window message makes one) reads them without the table's first-use check.
constinit std::atomic<Slot*> chunks[kChunks] = {};

// Writers (add, remove) hold the mutex; readers take none. A handle's object is written
// before its state is published and its state retired before the object is cleared, so a
// reader that finds the same live state before and after reading the object read that
// handle's object.
struct Table {
  std::mutex mutex;
  uint32_t size = 1;                 // slots in use or freed; slot 0 is never used, so no handle has index 0
  std::vector<uint32_t> free_slots;  // freed indices, reused last-in first-out
  uint32_t counts[64] = {};
};

Table& GetTable() {
  static Table* table = new Table();  // never destroyed: handles may be freed at exit
  return *table;
}

uint64_t Encode(HandleKind kind, uint16_t generation, uint32_t index) {
  return kTag | (static_cast<uint64_t>(kind) << 40) | (static_cast<uint64_t>(generation) << 24) | index;
}

Slot* SlotAt(uint32_t index) {
  Slot* chunk = chunks[index >> kChunkShift].load(std::memory_order_acquire);
  return chunk ? &chunk[index & (kChunkSlots - 1)] : nullptr;
}

// The slot of a value's index and the state a live handle of that value has there.
Slot* Decode(uint64_t value, uint64_t* live_state) {
  if ((value & kTagMask) != kTag) return nullptr;
  const uint32_t index = value & 0xFFFFFF;
  const auto generation = static_cast<uint16_t>((value >> 24) & 0xFFFF);
  const auto kind = static_cast<HandleKind>((value >> 40) & 0x3F);
  if (index == 0 || kind == HandleKind::None) return nullptr;
  *live_state = State(kind, generation);
  return SlotAt(index);
}

// The object while the slot holds the live state, else null.
void* Read(Slot* slot, uint64_t live_state) {
  if (!slot || slot->state.load(std::memory_order_acquire) != live_state) return nullptr;
  void* object = slot->object.load(std::memory_order_acquire);
  std::atomic_thread_fence(std::memory_order_acquire);
  return slot->state.load(std::memory_order_relaxed) == live_state ? object : nullptr;
}

}  // namespace

uint64_t AddHandle(HandleKind kind, void* object) {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  uint32_t index;
  if (!table.free_slots.empty()) {
    index = table.free_slots.back();
    table.free_slots.pop_back();
  } else {
    if (table.size >= kMaxSlots) return 0;
    index = table.size;
    std::atomic<Slot*>& chunk = chunks[index >> kChunkShift];
    if (!chunk.load(std::memory_order_relaxed)) chunk.store(new Slot[kChunkSlots], std::memory_order_release);
    ++table.size;
  }
  Slot* slot = SlotAt(index);
  const uint16_t generation = GenerationOf(slot->state.load(std::memory_order_relaxed));
  slot->object.store(object, std::memory_order_relaxed);
  slot->state.store(State(kind, generation), std::memory_order_release);
  table.counts[static_cast<uint8_t>(kind) & 63]++;
  return Encode(kind, generation, index);
}

void* LookupHandle(HandleKind kind, uint64_t value) {
  uint64_t live = 0;
  Slot* slot = Decode(value, &live);
  return slot && KindOf(live) == kind ? Read(slot, live) : nullptr;
}

void PrefetchHandle(uint64_t value) {
  if ((value & kTagMask) != kTag) return;
  const uint32_t index = value & 0xFFFFFF;
  if (Slot* slot = SlotAt(index)) __builtin_prefetch(slot);
}

const void* PeekHandle(uint64_t value) {
  if ((value & kTagMask) != kTag) return nullptr;
  const Slot* slot = SlotAt(value & 0xFFFFFF);
  return slot ? slot->object.load(std::memory_order_relaxed) : nullptr;
}

void* LookupAnyHandle(uint64_t value, HandleKind* kind_out) {
  uint64_t live = 0;
  Slot* slot = Decode(value, &live);
  void* object = Read(slot, live);
  if (kind_out) *kind_out = object ? KindOf(live) : HandleKind::None;
  return object;
}

bool RemoveHandle(HandleKind kind, uint64_t value) {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  uint64_t live = 0;
  Slot* slot = Decode(value, &live);
  if (!slot || KindOf(live) != kind || slot->state.load(std::memory_order_relaxed) != live) return false;
  table.counts[static_cast<uint8_t>(kind) & 63]--;
  // Generation 0 is skipped so that no handle ever has an all-zero middle part.
  const uint16_t generation = GenerationOf(live);
  const auto next = static_cast<uint16_t>(generation + 1 == 0x10000 ? 1 : generation + 1);
  slot->state.store(State(HandleKind::None, next), std::memory_order_release);
  slot->object.store(nullptr, std::memory_order_relaxed);
  table.free_slots.push_back(value & 0xFFFFFF);
  return true;
}

uint32_t CountHandles(HandleKind kind) {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.counts[static_cast<uint8_t>(kind) & 63];
}

bool HasHandleTag(uint64_t value) { return (value & kTagMask) == kTag; }

}  // namespace qdwin
