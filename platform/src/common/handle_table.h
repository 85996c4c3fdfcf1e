// The process-wide table of qdwin handles.
//
// A handle is 0xFFFF'8... in its top bits (kernel-space on x86-64, so never a user heap
// address), then an 8-bit kind, a 16-bit generation and a 24-bit slot index. A freed slot
// gets a new generation, so a stale handle never names a later object. One mutex guards the
// table; lookups return the object pointer that was registered, or null when the value is
// not a live handle of that kind.
#pragma once

#include <cstdint>

namespace qdwin {

enum class HandleKind : uint8_t {
  None = 0,
  Window = 1,
  GlobalMemory = 2,
  Module = 3,
  Pen = 4,
  Brush = 5,
  Font = 6,
  Bitmap = 7,
  Region = 8,
  Palette = 9,
  DeviceContext = 10,
  EnhMetafile = 11,
  Icon = 12,
  Cursor = 13,
  Menu = 14,
  Hook = 15,
  Monitor = 16,
  Theme = 17,
  InputContext = 18,
  KeyboardLayout = 19,
  Resource = 20,
  MetafileDC = 21,
  Printer = 22,
  File = 23,
  Other = 63,
};

// Registers an object and returns its new handle value; 0 when the table is full.
uint64_t AddHandle(HandleKind kind, void* object);
// The object behind a live handle of that kind, else null.
void* LookupHandle(HandleKind kind, uint64_t value);
// Asks the processor to fetch the slot of a handle value ahead of a lookup; reads nothing.
void PrefetchHandle(uint64_t value);
// The object a slot last held for the value's index, live or not, or null: an address to
// prefetch, never one to use.
const void* PeekHandle(uint64_t value);
// The object behind a live handle of any kind, with its kind; null when not live.
void* LookupAnyHandle(uint64_t value, HandleKind* kind_out);
// Frees the slot; false when the value is not a live handle of that kind.
bool RemoveHandle(HandleKind kind, uint64_t value);
// Live handles of one kind (tests read these to find leaks).
uint32_t CountHandles(HandleKind kind);
// True for any value with the handle tag, live or not.
bool HasHandleTag(uint64_t value);

template <typename H>
inline H ToHandle(uint64_t value) {
  return reinterpret_cast<H>(static_cast<uintptr_t>(value));
}
template <typename H>
inline uint64_t FromHandle(H handle) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace qdwin
