#include "common/handle_table.h"

#include <mutex>
#include <vector>

namespace qdwin {
namespace {

constexpr uint64_t kTag = 0xFFFF800000000000ull;
constexpr uint64_t kTagMask = 0xFFFFC00000000000ull;
constexpr uint32_t kMaxSlots = 1u << 24;

struct Slot {
  void* object = nullptr;
  HandleKind kind = HandleKind::None;
  uint16_t generation = 1;
};

struct Table {
  std::mutex mutex;
  std::vector<Slot> slots;          // slot 0 is never used, so no handle has index 0
  std::vector<uint32_t> free_slots; // freed indices, reused last-in first-out
  uint32_t counts[64] = {};
};

Table& GetTable() {
  static Table* table = new Table();  // never destroyed: handles may be freed at exit
  return *table;
}

uint64_t Encode(HandleKind kind, uint16_t generation, uint32_t index) {
  return kTag | (static_cast<uint64_t>(kind) << 40) | (static_cast<uint64_t>(generation) << 24) | index;
}

Slot* Decode(Table& table, uint64_t value) {
  if ((value & kTagMask) != kTag) return nullptr;
  uint32_t index = value & 0xFFFFFF;
  uint16_t generation = (value >> 24) & 0xFFFF;
  auto kind = static_cast<HandleKind>((value >> 40) & 0x3F);
  if (index == 0 || index >= table.slots.size()) return nullptr;
  Slot& slot = table.slots[index];
  if (slot.kind == HandleKind::None || slot.kind != kind || slot.generation != generation) return nullptr;
  return &slot;
}

}  // namespace

uint64_t AddHandle(HandleKind kind, void* object) {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  if (table.slots.empty()) table.slots.resize(1);
  uint32_t index;
  if (!table.free_slots.empty()) {
    index = table.free_slots.back();
    table.free_slots.pop_back();
  } else {
    if (table.slots.size() >= kMaxSlots) return 0;
    index = static_cast<uint32_t>(table.slots.size());
    table.slots.emplace_back();
  }
  Slot& slot = table.slots[index];
  slot.object = object;
  slot.kind = kind;
  table.counts[static_cast<uint8_t>(kind) & 63]++;
  return Encode(kind, slot.generation, index);
}

void* LookupHandle(HandleKind kind, uint64_t value) {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  Slot* slot = Decode(table, value);
  return slot && slot->kind == kind ? slot->object : nullptr;
}

void* LookupAnyHandle(uint64_t value, HandleKind* kind_out) {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  Slot* slot = Decode(table, value);
  if (kind_out) *kind_out = slot ? slot->kind : HandleKind::None;
  return slot ? slot->object : nullptr;
}

bool RemoveHandle(HandleKind kind, uint64_t value) {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  Slot* slot = Decode(table, value);
  if (!slot || slot->kind != kind) return false;
  table.counts[static_cast<uint8_t>(kind) & 63]--;
  slot->object = nullptr;
  slot->kind = HandleKind::None;
  // Generation 0 is skipped so that no handle ever has an all-zero middle part.
  slot->generation = static_cast<uint16_t>(slot->generation + 1 == 0 ? 1 : slot->generation + 1);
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
