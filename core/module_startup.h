// Module start-up and shut-down (the entry point DllMain runs them).
#pragma once

#include "qdwin/types.h"

namespace qd {

inline constexpr const WCHAR* kControlClassName = u"QD34";
// Two pointer-sized slots: the instance handle, then the OLE document of the object module.
inline constexpr int kWindowExtraBytes = 16;
inline constexpr int kInstanceSlot = 0;
inline constexpr int kOleDocumentSlot = 8;

ATOM RegisterControlClass(HINSTANCE instance);
void InitModule();
void ShutdownModule();

}  // namespace qd

// The module entry point: attach runs InitModule and refuses the load when it did not
// complete; detach runs ShutdownModule.
QD_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
