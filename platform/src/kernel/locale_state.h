// The locale settings of the process and of each thread, shared by the locale queries and
// the code page conversions. The user default comes from the environment (LC_ALL, then
// LANG) unless a test fixed it; a thread's locale is its own SetThreadLocale value, else the
// user default. The ANSI code page is 1252 unless a test chose another.
#pragma once

#include <string>

#include "qdwin/types.h"

namespace qdwin::kernel {

// LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT and 0 become the user default; others stay.
LCID ResolveLocale(LCID locale);
// The ICU locale id ("de_DE") of an LCID; empty when ICU knows no such LCID.
std::string IcuLocaleFor(LCID locale);
UINT AnsiCodePage();
UINT OemCodePage();

}  // namespace qdwin::kernel
