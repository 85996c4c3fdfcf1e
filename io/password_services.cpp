/*
 * Each of the two calls loads the module, looks up one entry by name, calls it and lets the
 * PasswordModule local unload the module on every way out. No state lasts from one call to the
 * next. Encrypting reports each failed step with its own error code, while verifying folds them
 * all into 0.
 */
#include "io/password_services.h"

#include "core/sibling_modules.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

constexpr const WCHAR* kPasswordModule = u"qd34_rtf.dll";

using EncryptProc = HGLOBAL (*)(const WCHAR*);
using VerifyProc = BOOL (*)(const WCHAR*, const WCHAR*);

template <typename Proc>
Proc FindEntry(HMODULE module, const char* name) {
  // Going through void (*)() keeps compilers from warning about a cast between unlike function
  // types.
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The module for the span of one call.
class PasswordModule {
 public:
  // The result is dropped because callers test get() for null instead.
  PasswordModule() { (void)LoadSiblingModule(kPasswordModule, 0, 0, nullptr, &module_); }
  ~PasswordModule() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  PasswordModule(const PasswordModule&) = delete;
  PasswordModule& operator=(const PasswordModule&) = delete;
  HMODULE get() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace

HGLOBAL EncryptDocumentPassword(const WCHAR* password, ErrorCode* error) {
  *error = kOk;
  PasswordModule module;
  if (module.get() == nullptr) {
    *error = kErrorPasswordModuleMissing;
    return nullptr;
  }
  auto encrypt = FindEntry<EncryptProc>(module.get(), "EncryptPassword");
  if (encrypt == nullptr) {
    *error = kErrorPasswordEntryMissing;
    return nullptr;
  }
  // This runs while the module is still loaded; the destructor frees it only after the return
  // value is set.
  HGLOBAL stored = encrypt(password);
  if (stored == nullptr) *error = kErrorPasswordNotStored;
  return stored;
}

int VerifyStoredPassword(const WCHAR* offered, const WCHAR* stored) {
  PasswordModule module;
  if (module.get() == nullptr) return 0;
  auto verify = FindEntry<VerifyProc>(module.get(), "VerifyPassword");
  return verify != nullptr && verify(offered, stored) ? 1 : 0;
}

}  // namespace qd
