// Fuzz target for the native reader as a host reaches it: every input is handed to an editor
// window with QDM_LOADNATIVEMEMORY in a global block of exactly its size, so the reader must
// stay inside those bytes whatever they claim, and what it read must save again. Built with
// libFuzzer when the compiler is clang; otherwise a replay driver runs the saved inputs in
// corpus/ as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_editor_host.h"
#include "qd34.h"
#include "qdwin/windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Host& host = fuzz::TheHost();
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, size > 0 ? size : 1);
  if (block == nullptr) return 0;
  if (size > 0) std::memcpy(block, data, size);
  if (size == 0) static_cast<uint8_t*>(block)[0] = 0;
  const LRESULT end = SendMessageW(host.editor, QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block));
  const DWORD error = host.take_error();
  // A read either succeeds with the address past the image inside the block, or fails with
  // an error: never both, never neither.
  if (end != 0 && (error != 0 || end < reinterpret_cast<LRESULT>(block) ||
                   end > reinterpret_cast<LRESULT>(block) + static_cast<LRESULT>(size))) {
    std::abort();
  }
  if (end == 0 && error == 0) std::abort();
  GlobalFree(block);
  // Whatever was read is a document whose saved image the checker accepts: a save refused
  // with a checker code (class 12, area 36) means the reader built something inconsistent.
  auto saved = reinterpret_cast<HGLOBAL>(SendMessageW(host.editor, QDM_SAVENATIVE, 0, 0));
  const DWORD save_error = host.take_error();
  const bool checker_refused = (save_error & 0xFF00FF00u) == 0x0C002400u;
  if (saved == nullptr && checker_refused) std::abort();
  if (saved != nullptr) GlobalFree(saved);
  return 0;
}
