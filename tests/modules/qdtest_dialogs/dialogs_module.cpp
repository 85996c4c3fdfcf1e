// A host's resource module with a string table and one dialog template, for the dialog tests.
#include "qdwin/kernel.h"

QD_EXPORT BOOL DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
