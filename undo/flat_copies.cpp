#include "undo/flat_copies.h"

#include <cstdint>
#include <cstring>

#include "undo/undo_blocks.h"

namespace qd {
namespace {

constexpr size_t kSectionRecordSize = 104;
constexpr size_t kColumnCountAt = 44;
constexpr size_t kColumnArrayAt = 56;

}  // namespace

HGLOBAL CopySectionRecordForUndo(const void* record) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  uint16_t columns = 0;
  std::memcpy(&columns, bytes + kColumnCountAt, sizeof(columns));
  const size_t values = columns > 1 ? 2u * columns - 1 : 0;
  HGLOBAL copy = AllocCopyBlock(record, kSectionRecordSize + values * sizeof(int32_t));
  if (copy == nullptr) return nullptr;
  auto* out = static_cast<uint8_t*>(static_cast<void*>(copy));
  const void* none = nullptr;
  std::memcpy(out + kColumnArrayAt, &none, sizeof(none));
  return copy;
}

}  // namespace qd
