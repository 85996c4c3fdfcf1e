// Fuzz target for the checker of native images from outside (filter modules, the clipboard,
// hosts) and the probes that look at pieces before insertion: every one must stay inside
// the bytes it is given. Built with libFuzzer when the compiler is clang; otherwise a replay
// driver runs the saved inputs in corpus/ as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/native_checker.h"
#include "io/native_probes.h"
#include "io/native_records.h"
#include "io/native_size_walkers.h"
#include "qdwin/kernel.h"

namespace {

void ProbeFirstPiece(const uint8_t* data, size_t size) {
  if (size <= qd::kNativePieceOffset) return;
  const uint8_t* piece = data + qd::kNativePieceOffset;
  const size_t left = size - qd::kNativePieceOffset;
  (void)qd::NativeTextEndsWithBreak(piece, left);
  (void)qd::NativeDataStartsNewParagraph(piece, left);
  (void)qd::GetNativeTableExtent(piece, left);
  (void)qd::GetNativeDataCodePage(piece, left, true);
  qd::PieceView view;
  if (qd::LocatePiece(piece, left, &view)) (void)qd::GetBlockRecordTextLength(view.record, view.record_length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the input's bytes, as a host hands an image over: nothing past them is readable.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return 0;
  if (void* bytes = GlobalLock(block)) {
    if (size) std::memcpy(bytes, data, size);
    GlobalUnlock(block);
    uint64_t reported = 0;
    uint16_t version = 0;
    (void)qd::CheckNativeData(block, &reported, &version);
    (void)qd::NativeDataHasChangeMarks(block);
  }
  GlobalFree(block);
  ProbeFirstPiece(data, size);
  return 0;
}
