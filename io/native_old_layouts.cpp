// Older record layouts (see native_old_layouts.h).
#include "io/native_old_layouts.h"

#include <cstring>

#include "io/native_byte_reader.h"
#include "io/native_reader.h"
#include "io/native_records.h"

namespace qd {
namespace {

// Rebuilds an old piece record by copying its head, widening each 16-byte run to a RunRecord with
// a fixed background colour, and copying the remaining bytes unchanged.
constexpr uint16_t kOldestConvertedVersion = 310;
constexpr size_t kOldRunSize = 16;
constexpr uint32_t kBackgroundBeneath = 0x50000000;

}  // namespace

ErrorCode ConvertOldPieceRecord(const uint8_t* record, size_t size, uint16_t version,
                                std::vector<uint8_t>* converted) {
  converted->clear();
  if (version < kOldestConvertedVersion) return read_error::kOldRecord;
  PieceFormatHead head{};
  if (!ReadAt(record, size, 0, &head)) return kErrorReadMemory;
  const size_t runs_end = sizeof(head) + size_t{head.runs} * kOldRunSize;
  // The run count comes from the record itself, so it is checked before any run is read; this also
  // keeps size - runs_end below from wrapping.
  if (runs_end > size) return kErrorReadMemory;
  converted->resize(size + size_t{head.runs} * (sizeof(RunRecord) - kOldRunSize));
  uint8_t* out = converted->data();
  std::memcpy(out, record, sizeof(head));
  out += sizeof(head);
  for (uint32_t i = 0; i < head.runs; ++i) {
    RunRecord run{};
    // Fills the first 16 bytes only; what lies beyond them is zero from the initializer.
    std::memcpy(&run, record + sizeof(head) + i * kOldRunSize, kOldRunSize);
    run.background_color = kBackgroundBeneath;
    std::memcpy(out, &run, sizeof(run));
    out += sizeof(run);
  }
  std::memcpy(out, record + runs_end, size - runs_end);
  return kOk;
}

}  // namespace qd
