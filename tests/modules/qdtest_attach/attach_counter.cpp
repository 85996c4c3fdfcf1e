// A module whose entry point counts process attach and detach, so tests can see the loader
// run them, and run them again after an unload. On its first attach it pins itself in
// memory (RTLD_NODELETE), so its counts outlive FreeLibrary and a later load adds to them.
#include <dlfcn.h>

#include "qdwin/kernel.h"

namespace {

int attach_count = 0;
int detach_count = 0;
HINSTANCE attach_instance = nullptr;
bool knew_own_file_name = false;

void PinInMemory() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&PinInMemory), &info) && info.dli_fname) {
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

}  // namespace

QD_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (attach_count == 0) PinInMemory();
    ++attach_count;
    attach_instance = instance;
    WCHAR path[MAX_PATH];
    knew_own_file_name = GetModuleFileNameW(instance, path, MAX_PATH) > 0;
  } else if (reason == DLL_PROCESS_DETACH) {
    ++detach_count;
  }
  return TRUE;
}

QD_EXPORT int QdTestAttachCount(void) { return attach_count; }
QD_EXPORT int QdTestDetachCount(void) { return detach_count; }
QD_EXPORT HINSTANCE QdTestAttachInstance(void) { return attach_instance; }
QD_EXPORT BOOL QdTestAttachKnewFileName(void) { return knew_own_file_name ? TRUE : FALSE; }
