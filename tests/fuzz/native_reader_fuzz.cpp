// Fuzz target for the native reader as a host reaches it: every input is handed to an editor
// window with QDM_LOADNATIVEMEMORY in a global block of exactly its size, so the reader must
// stay inside those bytes whatever they claim. Built with libFuzzer when the compiler is
// clang; otherwise a replay driver runs the saved inputs in corpus/ as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qd34.h"
#include "qdwin/windows.h"

namespace {

using CreateWrenfoldProc = HWND (*)(HWND, UINT, const RECT*, const void*);
using ErrorCodeProc = DWORD (*)();

// One component, one parent and one editor window for the whole run.
struct Host {
  HMODULE component = nullptr;
  HWND parent = nullptr;
  HWND editor = nullptr;
  ErrorCodeProc take_error = nullptr;

  Host() {
    component = LoadLibraryW(u"qd34.dll");
    if (component == nullptr) std::abort();
    auto create = reinterpret_cast<CreateWrenfoldProc>(GetProcAddress(component, "CreateWrenfoldW"));
    take_error = reinterpret_cast<ErrorCodeProc>(GetProcAddress(component, "QDGetErrorCode"));
    WNDCLASSEXW host = {};
    host.cbSize = sizeof(host);
    host.lpfnWndProc = DefWindowProcW;
    host.lpszClassName = u"QdFuzzHost";
    RegisterClassExW(&host);
    parent = CreateWindowExW(0, u"QdFuzzHost", u"host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                             nullptr, nullptr);
    const RECT rect = {10, 10, 410, 310};
    editor = create != nullptr && parent != nullptr ? create(parent, 7, &rect, nullptr) : nullptr;
    if (editor == nullptr || take_error == nullptr) std::abort();
  }
};

Host& TheHost() {
  static Host host;
  return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host& host = TheHost();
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
  return 0;
}
