// CoCreateInstance over the classes this process provides. Every class is in-process and
// made by a plain function; the table is fixed at build time, so it needs no guard.
#include "qdwin/ole.h"
#include "qdwin/shell.h"
#include "shell/file_dialog.h"

namespace qdwin::ole {
namespace {

struct ProvidedClass {
  const CLSID* clsid;
  HRESULT (*create)(REFIID iid, void** object);
};

HRESULT CreateOpenDialog(REFIID iid, void** object) { return shell::CreateFileDialog(false, iid, object); }
HRESULT CreateSaveDialog(REFIID iid, void** object) { return shell::CreateFileDialog(true, iid, object); }

const ProvidedClass kClasses[] = {
    {&CLSID_FileOpenDialog, CreateOpenDialog},
    {&CLSID_FileSaveDialog, CreateSaveDialog},
};

}  // namespace
}  // namespace qdwin::ole

QDWIN_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  for (const auto& provided : qdwin::ole::kClasses) {
    if (IsEqualGUID(provided.clsid, &clsid)) return provided.create(iid, object);
  }
  return REGDB_E_CLASSNOTREG;
}
