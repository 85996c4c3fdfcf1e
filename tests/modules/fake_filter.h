// The body of the fake filter modules: a "document" is the module's marker followed by the
// native image itself, so an export and an import round-trip exactly. The mode set by the
// test decides the answers: 0 data, 1 no data and no error, 2 an error status. The including
// source defines QD_FAKE_FILTER_MARKER.
#pragma once

#include <cstdint>
#include <cstring>

#include "qdwin/kernel.h"

namespace {
const char kMarker[] = QD_FAKE_FILTER_MARKER;
constexpr size_t kMarkerLength = sizeof(kMarker) - 1;
constexpr uint16_t kErrorStatus = 9;
constexpr uint16_t kNotOursStatus = 5;
int mode = 0;
int calls = 0;

HGLOBAL Block(const void* a, size_t a_size, const void* b, size_t b_size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, a_size + b_size);
  if (block == nullptr) return nullptr;
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  std::memcpy(p, a, a_size);
  if (b_size > 0) std::memcpy(p + a_size, b, b_size);
  GlobalUnlock(block);
  return block;
}
}  // namespace

QD_EXPORT void FakeFilterSetMode(int new_mode) { mode = new_mode; }
QD_EXPORT int FakeFilterCalls() { return calls; }

QD_EXPORT int GetFilterInfo(void* info) {
  const uint32_t usable = 1;
  std::memcpy(static_cast<uint8_t*>(info) + 12, &usable, sizeof(usable));
  return 1;
}

QD_EXPORT uint16_t QD_Export(HGLOBAL image, HANDLE /*file*/, uintptr_t* result, void* /*options*/, int32_t* size) {
  ++calls;
  if (mode == 2) return kErrorStatus;
  if (mode == 1) return 0;
  const size_t bytes = GlobalSize(image);
  const void* data = GlobalLock(image);
  HGLOBAL block = Block(kMarker, kMarkerLength, data, bytes);
  GlobalUnlock(image);
  *result = reinterpret_cast<uintptr_t>(block);
  *size = static_cast<int32_t>(kMarkerLength + bytes);
  return 0;
}

QD_EXPORT uint16_t QD_Import(HGLOBAL source, HANDLE /*file*/, const void* /*memory*/, uintptr_t* result,
                             void* /*options*/, int32_t* size) {
  ++calls;
  if (mode == 2) return kErrorStatus;
  if (mode == 1 || source == nullptr) return 0;
  const size_t bytes = GlobalSize(source);
  const auto* data = static_cast<const uint8_t*>(GlobalLock(source));
  if (bytes <= kMarkerLength || std::memcmp(data, kMarker, kMarkerLength) != 0) {
    GlobalUnlock(source);
    return kNotOursStatus;
  }
  HGLOBAL block = Block(data + kMarkerLength, bytes - kMarkerLength, nullptr, 0);
  GlobalUnlock(source);
  *result = reinterpret_cast<uintptr_t>(block);
  *size = static_cast<int32_t>(bytes - kMarkerLength);
  return 0;
}
