// The main job: a host program that loads the component the way any host does, through
// LoadLibraryW and GetProcAddress, and reports what it finds.
#include <cstdio>

#include "qdwin/kernel.h"

namespace {

using VersionProc = int (*)();

int Run() {
  HMODULE component = LoadLibraryW(u"qd34.dll");
  if (!component) {
    std::fprintf(stderr, "wrenfold_host: the component did not load (error %u)\n", GetLastError());
    return 1;
  }
  auto version = reinterpret_cast<VersionProc>(GetProcAddress(component, "QDGetVersion"));
  if (!version) {
    std::fprintf(stderr, "wrenfold_host: QDGetVersion is missing\n");
    FreeLibrary(component);
    return 1;
  }
  std::printf("qd34 loaded: version %d\n", version());
  FreeLibrary(component);
  std::printf("qd34 unloaded\n");
  return 0;
}

}  // namespace

int main() { return Run(); }
