// A module that holds nothing but its string table (compiled from strings.txt), for the
// LoadStringW tests.
#include "qdwin/kernel.h"

QD_EXPORT BOOL DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
