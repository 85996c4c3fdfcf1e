// For tests of the loaded module: the module whose folder sibling modules are loaded from, so
// that a test can make the password module missing (null: the component's own again).
#include "core/module_state.h"
#include "qdwin/types.h"

QD_EXPORT void QDTestSetSiblingFolderModule(HINSTANCE module) {
  // The component's own instance, kept while another one stands in for it.
  static HINSTANCE own = nullptr;
  if (module != nullptr) {
    if (own == nullptr) own = qd::GetModuleInstance();
    qd::SetModuleInstanceForTesting(module);
  } else if (own != nullptr) {
    qd::SetModuleInstanceForTesting(own);
    own = nullptr;
  }
}
