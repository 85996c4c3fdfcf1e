// COM initialisation, the in-process class registry behind CoCreateInstance (the XML DOM
// document and the shell's file dialogs), and VARIANT.
//
// The registry is fixed: qdwin serves its own classes only, so each entry is a class id
// with the function that makes a new object of it.
#include <atomic>

#include "ole/ole_state.h"
#include "ole/xml_dom.h"
#include "qdwin/msxml.h"
#include "qdwin/ole.h"
#include "qdwin/shell.h"
#include "shell/file_dialog.h"
#include "qdwin/test_ole.h"

namespace qdwin::ole {
namespace {

thread_local int com_init_count = 0;
std::atomic<bool> fail_creation{false};

using Factory = HRESULT (*)(REFIID iid, void** object);

struct ClassEntry {
  const CLSID* clsid;
  Factory make;
};

HRESULT CreateOpenDialog(REFIID iid, void** object) { return shell::CreateFileDialog(false, iid, object); }
HRESULT CreateSaveDialog(REFIID iid, void** object) { return shell::CreateFileDialog(true, iid, object); }

const ClassEntry kClasses[] = {
    {&CLSID_DOMDocument, &CreateXmlDocumentObject},
    {&CLSID_FileOpenDialog, &CreateOpenDialog},
    {&CLSID_FileSaveDialog, &CreateSaveDialog},
};

}  // namespace

bool IsComInitialized() { return com_init_count > 0 || IsOleInitialized(); }

}  // namespace qdwin::ole

QDWIN_API HRESULT CoInitialize(LPVOID /*reserved*/) { return qdwin::ole::com_init_count++ == 0 ? S_OK : S_FALSE; }

QDWIN_API void CoUninitialize(void) {
  if (qdwin::ole::com_init_count > 0) --qdwin::ole::com_init_count;
}

QDWIN_API int QdTestComInitCount(void) { return qdwin::ole::com_init_count; }

QDWIN_API void QdTestFailCoCreateInstance(BOOL fail) { qdwin::ole::fail_creation = fail != FALSE; }

QDWIN_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!qdwin::ole::IsComInitialized()) return CO_E_NOTINITIALIZED;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if ((context & CLSCTX_INPROC_SERVER) == 0 || qdwin::ole::fail_creation) return REGDB_E_CLASSNOTREG;
  for (const auto& entry : qdwin::ole::kClasses) {
    if (IsEqualGUID(entry.clsid, &clsid)) return entry.make(iid, object);
  }
  return REGDB_E_CLASSNOTREG;
}

QDWIN_API void VariantInit(VARIANT* value) {
  if (value == nullptr) return;
  *value = VARIANT{};
}

QDWIN_API HRESULT VariantClear(VARIANT* value) {
  if (value == nullptr) return E_INVALIDARG;
  if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
  if ((value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) && value->punkVal != nullptr) value->punkVal->Release();
  *value = VARIANT{};
  return S_OK;
}
