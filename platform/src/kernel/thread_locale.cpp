// The user default locale and the thread locale (see locale_state.h).
//
// Process-wide: the test override (0 = none) in an atomic; the environment's locale is read
// once. Per thread: the SetThreadLocale value (0 = none).
#include <unicode/uloc.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "kernel/locale_state.h"
#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace qdwin::kernel {
namespace {

// Decides which locale applies when a caller names none. A thread's own value comes first, then
// the process-wide test override, then the locale of the environment, with English (US) as the
// last resort. ResolveLocale replaces the default placeholders by that user default, and the
// exported getters and IcuLocaleFor go through it.
constexpr LCID kEnglishUs = 0x0409;

std::atomic<LCID> test_user_default{0};
thread_local LCID own_thread_locale = 0;

// "de_DE.UTF-8@euro" -> the LCID of de_DE; C, POSIX and unknown names give English (US).
LCID LocaleOfEnvironment() {
  // An empty variable counts as unset, so LANG is still tried when LC_ALL is empty.
  const char* name = std::getenv("LC_ALL");
  if (!name || !*name) name = std::getenv("LANG");
  if (!name || !*name) return kEnglishUs;
  std::string id(name);
  id = id.substr(0, id.find_first_of(".@"));
  if (id == "C" || id == "POSIX" || id.empty()) return kEnglishUs;
  LCID lcid = uloc_getLCID(id.c_str());
  return lcid ? lcid : kEnglishUs;
}

LCID UserDefault() {
  // The override is tested on each call, ahead of the cached value, so it can be set or cleared at
  // any time. The static below is filled once; later changes to the environment have no effect.
  if (LCID fixed = test_user_default.load(std::memory_order_relaxed)) return fixed;
  static const LCID from_environment = LocaleOfEnvironment();
  return from_environment;
}

}  // namespace

LCID ResolveLocale(LCID locale) {
  if (locale == 0 || locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT) return UserDefault();
  return locale;
}

std::string IcuLocaleFor(LCID locale) {
  char id[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = uloc_getLocaleForLCID(ResolveLocale(locale), id, sizeof(id), &status);
  // A name that exactly fills the buffer is only a warning in ICU, not a failure, but has no
  // terminator; the length test rejects it.
  if (U_FAILURE(status) || length <= 0 || length >= static_cast<int32_t>(sizeof(id))) return {};
  return std::string(id, length);
}

}  // namespace qdwin::kernel

using qdwin::kernel::ResolveLocale;

QDWIN_API LCID GetThreadLocale(void) {
  return qdwin::kernel::own_thread_locale ? qdwin::kernel::own_thread_locale : ResolveLocale(0);
}

QDWIN_API BOOL SetThreadLocale(LCID locale) {
  LCID resolved = ResolveLocale(locale);
  if (qdwin::kernel::IcuLocaleFor(resolved).empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The resolved value is stored, so passing a default placeholder pins today's default for this
  // thread.
  qdwin::kernel::own_thread_locale = resolved;
  return TRUE;
}

QDWIN_API LCID GetUserDefaultLCID(void) { return ResolveLocale(LOCALE_USER_DEFAULT); }
QDWIN_API LCID GetSystemDefaultLCID(void) { return ResolveLocale(LOCALE_SYSTEM_DEFAULT); }
QDWIN_API LANGID GetUserDefaultLangID(void) { return LANGIDFROMLCID(GetUserDefaultLCID()); }
QDWIN_API LANGID GetUserDefaultUILanguage(void) { return LANGIDFROMLCID(GetUserDefaultLCID()); }

QDWIN_API void QdTestSetThreadLocale(LCID locale) {
  qdwin::kernel::test_user_default.store(locale, std::memory_order_relaxed);
  // Clears the calling thread's value only; other threads keep what they set.
  qdwin::kernel::own_thread_locale = 0;
}
