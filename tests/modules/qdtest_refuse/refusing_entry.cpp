// A module whose entry point refuses the load, as a module does when its start-up fails.
#include "qdwin/kernel.h"

QD_EXPORT BOOL DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}

QD_EXPORT int QdTestRefuseMarker(void) { return 7; }
