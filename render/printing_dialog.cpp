// The headless print dialog. The scripted answer is a process table: one answer for every
// window, set by the host or a test from the thread that prints, so it needs no lock.
#include "render/printing_dialog.h"

#include <cstring>

#include "layout/formatting_device.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

struct ScriptedAnswer {
  bool set = false;
  QDPRINTDIALOGANSWER answer{};
  WCHAR device[kDeviceNameCapacity] = {};
};
ScriptedAnswer& Script() {
  static ScriptedAnswer script;
  return script;
}

// A movable DEVMODEW: a copy of `from` when it holds one, else zero with its version and size.
HGLOBAL NewDevMode(HGLOBAL from) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEW));
  auto* dm = handle != nullptr ? static_cast<DEVMODEW*>(GlobalLock(handle)) : nullptr;
  if (dm == nullptr) return handle;
  const void* source = from != nullptr && GlobalSize(from) >= sizeof(DEVMODEW) ? GlobalLock(from) : nullptr;
  if (source != nullptr) {
    std::memcpy(static_cast<void*>(dm), source, sizeof(DEVMODEW));
    GlobalUnlock(from);
  } else {
    dm->dmSpecVersion = 0x401;
    dm->dmSize = sizeof(DEVMODEW);
  }
  GlobalUnlock(handle);
  return handle;
}

void PutCopiesInDevMode(HGLOBAL handle, DWORD copies, bool collate) {
  auto* dm = handle != nullptr ? static_cast<DEVMODEW*>(GlobalLock(handle)) : nullptr;
  if (dm == nullptr) return;
  dm->dmFields |= DM_COPIES | DM_COLLATE;
  dm->dmCopies = static_cast<SHORT>(copies == 0 ? 1 : copies);
  dm->dmCollate = collate ? 1 : 0;
  GlobalUnlock(handle);
}

}  // namespace

HRESULT RunPrintDialog(PrintDialogState* state) {
  const ScriptedAnswer& script = Script();
  QDPRINTDIALOGANSWER answer{};
  answer.action = kPrintResultPrint;
  answer.copies = 1;
  if (script.set) answer = script.answer;
  if (answer.result < 0) return answer.result;
  state->action = answer.action;
  state->result_flags = answer.flags;
  state->copies = 1;
  std::memset(state->ranges, 0, sizeof(state->ranges));
  if (answer.range_count == 0) {
    state->ranges[0] = PageRange{state->min_page, state->max_page};
  }
  for (DWORD i = 0; i < answer.range_count && i < 10; ++i) {
    state->ranges[i] = PageRange{answer.ranges[i][0], answer.ranges[i][1]};
  }
  // A failing dialog leaves the caller's handles as they were: the DC comes first, and the
  // old DEVMODE is freed only once nothing can fail any more.
  HDC dc = nullptr;
  if (answer.action == kPrintResultPrint) {
    dc = CreateDeviceFromString(script.set && script.device[0] != 0 ? script.device : nullptr, 0);
    if (dc == nullptr) return E_FAIL;
  }
  HGLOBAL devmode = NewDevMode(state->devmode);
  if (devmode == nullptr) {
    if (dc != nullptr) DeleteDC(dc);
    return E_OUTOFMEMORY;
  }
  if (state->devmode != nullptr) GlobalFree(state->devmode);
  state->devmode = devmode;
  PutCopiesInDevMode(devmode, answer.copies, (answer.flags & kPrintCollate) != 0);
  state->dc = dc;
  return S_OK;
}

}  // namespace qd

QD_EXPORT void QDSetPrintDialogAnswer(const QDPRINTDIALOGANSWER* answer) {
  qd::ScriptedAnswer& script = qd::Script();
  script = qd::ScriptedAnswer{};
  if (answer == nullptr) return;
  script.set = true;
  script.answer = *answer;
  // The host's string need not outlive the call.
  if (answer->device != nullptr) {
    int n = 0;
    while (n < qd::kDeviceNameLength && answer->device[n] != 0) {
      script.device[n] = answer->device[n];
      ++n;
    }
  }
  script.answer.device = nullptr;
}
