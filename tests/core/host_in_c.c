/* A host written in plain C: it loads the component by name through qdwin and calls it
 * through GetProcAddress, as a host in another language would through its foreign-function
 * interface. */
#include <stdio.h>

#include "qdwin/kernel.h"

typedef int (*VersionProc)(void);

int main(void) {
  HMODULE component = LoadLibraryW(u"qd34.dll");
  if (!component) {
    printf("0 passed, 1 failed: qd34.dll did not load\n");
    return 1;
  }
  VersionProc version = (VersionProc)GetProcAddress(component, "QDGetVersion");
  int ok = version != NULL && version() == 3405;
  ok = FreeLibrary(component) && ok;
  printf(ok ? "1 passed, 0 failed\n" : "0 passed, 1 failed: QDGetVersion\n");
  return ok ? 0 : 1;
}
