// The editor window every fuzz target that goes through the loaded component drives: one
// component, one parent and one editor for the whole run.
#pragma once

#include <cstdlib>

#include "qd34.h"
#include "qdwin/windows.h"

namespace fuzz {

using CreateWrenfoldProc = HWND (*)(HWND, UINT, const RECT*, const void*);
using ErrorCodeProc = DWORD (*)();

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

inline Host& TheHost() {
  static Host host;
  return host;
}

}  // namespace fuzz
