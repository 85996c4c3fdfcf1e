// A stand-in for the OLE object module (version 149; the environment variable
// QD_FAKE_OLE_VERSION names another version, for the refusal of a wrong one, and
// QD_FAKE_OLE_REFUSE makes it refuse to load). Its window
// procedure answers what the editor hands it: an insertion of an OLE kind creates a child
// window with control id 0x8001 and answers 1; QDM_CREATEOBJECTBYID answers a new window.
// QD_OleObjDeleteDoc counts its calls (QdFakeOleDeleteDocCount).
#include <cstdlib>

#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace {
int g_delete_doc_calls = 0;
int g_insertions = 0;

HWND MakeOleWindow(HWND editor) {
  return CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 40, 30, editor,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(0x8001)), nullptr, nullptr);
}
}  // namespace

// With QD_FAKE_OLE_REFUSE set the module refuses to load, as a missing one would.
QD_EXPORT BOOL DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
  return reason == DLL_PROCESS_ATTACH && std::getenv("QD_FAKE_OLE_REFUSE") != nullptr ? FALSE : TRUE;
}

QD_EXPORT int QD_OleObjGetVersion() {
  const char* version = std::getenv("QD_FAKE_OLE_VERSION");
  return version != nullptr ? std::atoi(version) : 149;
}

QD_EXPORT LRESULT QD_OleObjWndProc(HWND editor, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  if (message == 2041) return reinterpret_cast<LRESULT>(MakeOleWindow(editor));
  if ((message == 1639 || message == 1936) && wparam >= 1 && wparam <= 4) {
    ++g_insertions;
    return MakeOleWindow(editor) != nullptr ? 1 : 0;
  }
  return 0;
}

QD_EXPORT void QD_OleObjDeleteDoc(HWND /*editor*/) { ++g_delete_doc_calls; }
QD_EXPORT int QdFakeOleDeleteDocCount() { return g_delete_doc_calls; }
QD_EXPORT int QdFakeOleInsertions() { return g_insertions; }
