/*
 * Loads the component, looks up its exports and unloads it again, so that a ComponentLibrary
 * exists only with a loaded module and the three required exports.
 */
#include "hostkit/component_library.h"

namespace host {

std::unique_ptr<ComponentLibrary> ComponentLibrary::Load(std::string* why) {
  HMODULE module = LoadLibraryW(u"qd34.dll");
  if (!module) {
    *why = "the component did not load (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  auto version = reinterpret_cast<VersionProc>(GetProcAddress(module, "QDGetVersion"));
  auto create = reinterpret_cast<CreateProc>(GetProcAddress(module, "CreateWrenfoldW"));
  auto take_error = reinterpret_cast<ErrorProc>(GetProcAddress(module, "QDGetErrorCode"));
  if (!version || !create || !take_error) {
    FreeLibrary(module);
    *why = "an export of the component is missing";
    return nullptr;
  }
  // From here the object owns the module and its destructor frees it. The two optional lookups
  // below may give null, which callers have to test for.
  std::unique_ptr<ComponentLibrary> library(new ComponentLibrary(module, version, create, take_error));
  library->type_text_ = reinterpret_cast<TypeTextProc>(GetProcAddress(module, "QDTestTypeText"));
  library->document_memory_ = reinterpret_cast<DocumentMemoryProc>(GetProcAddress(module, "QDTestDocumentMemory"));
  return library;
}

ComponentLibrary::~ComponentLibrary() { FreeLibrary(module_); }

}  // namespace host
