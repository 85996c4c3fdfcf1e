// The OLE object module bridge.
#include "objects/ole_module.h"

#include "core/editor_instance.h"
#include "core/module_startup.h"
#include "core/module_state.h"
#include "core/sibling_modules.h"
#include "objects/object_watcher.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {

namespace {

constexpr int kOleModuleVersion = 149;

ErrorCode LoadOleModule(HMODULE* module) {
  const int result = LoadSiblingModule(u"qd34_obj.dll", kOleModuleVersion, kOleModuleVersion, "QD_OleObjGetVersion",
                                       module);
  switch (result) {
    case kSiblingLoaded: return kOk;
    case kSiblingOlderThanPreferred: return 0x9B07;
    case kSiblingTooOld: return QDERR_OLE_MODULE_VERSION;
    default: return QDERR_OLE_MODULE_MISSING;
  }
}

bool OffersOle(uint16_t host_mode) { return host_mode == 0 || host_mode == 2; }

}  // namespace

LRESULT CallOleObjectModule(HWND editor, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                            ErrorCode* error) {
  *error = kOk;
  if (!OffersOle(instance->host_mode)) return 0;
  ModuleState& state = GetModuleState();
  bool loaded_here = false;
  // The handle sits in the module state, not with the editor, so later calls reuse the loaded
  // library; loaded_here marks that this call must undo the load on failure.
  if (state.ole_object_module == nullptr) {
    HMODULE module = nullptr;
    *error = LoadOleModule(&module);
    if (*error != kOk) return 0;
    state.ole_object_module = module;
    loaded_here = true;
  }
  bool installed_here = false;
  // A zero slot means this window does not have the module's procedure yet. That is separate from
  // loading, since another editor may have loaded the module already.
  if (GetWindowLongPtrW(editor, kOleDocumentSlot) == 0) {
    const auto procedure = reinterpret_cast<WNDPROC>(GetProcAddress(state.ole_object_module, "QD_OleObjWndProc"));
    const uintptr_t watcher = procedure ? SubclassEditorWindow(editor, procedure) : 0;
    if (watcher == 0) {
      *error = procedure ? static_cast<ErrorCode>(QDERR_INSERT_FAILED) : static_cast<ErrorCode>(QDERR_OLE_NO_WNDPROC);
    } else {
      SetWindowLongPtrW(editor, kOleDocumentSlot, static_cast<LONG_PTR>(watcher));
      installed_here = true;
    }
  }
  LRESULT answer = 0;
  // Sent to the editor itself, where the procedure now in front sees it first.
  if (*error == kOk) answer = SendMessageW(editor, message, wparam, lparam);
  const bool succeeded = *error == kOk && answer != 0;
  // A zero answer undoes the installation only when this call made it; later zero answers leave
  // the subclass in place. The procedure must come off before FreeLibrary, or the window would
  // call into unloaded code.
  if (*error != kOk || (installed_here && !succeeded)) {
    if (installed_here) {
      RemoveEditorSubclass(editor);
      SetWindowLongPtrW(editor, kOleDocumentSlot, 0);
    }
    if (loaded_here) {
      FreeLibrary(state.ole_object_module);
      state.ole_object_module = nullptr;
    }
  }
  return *error == kOk ? answer : 0;
}

void ReleaseOleModuleDocument(HWND editor) {
  ModuleState& state = GetModuleState();
  HMODULE module = state.ole_object_module;
  bool loaded_here = false;
  // The module may not be held in the state; it is then loaded just for this call, not stored
  // there, and freed at the end.
  if (module == nullptr) {
    if (LoadOleModule(&module) != kOk) module = nullptr;
    loaded_here = module != nullptr;
  }
  if (module != nullptr) {
    using DeleteDoc = void (*)(HWND);
    if (auto release = reinterpret_cast<DeleteDoc>(GetProcAddress(module, "QD_OleObjDeleteDoc"))) release(editor);
  }
  // Comes before FreeLibrary, as the subclass may point into the module.
  RemoveEditorSubclass(editor);
  if (loaded_here) FreeLibrary(module);
}

}  // namespace qd
