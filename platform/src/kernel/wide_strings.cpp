// lstrlenW, lstrcpynW and the two comparisons. As on Windows the comparisons are
// linguistic, by the thread locale's collation (ICU); lstrcmpiW ignores case only. One
// collator per thread is kept for the last locale asked for.
#include <unicode/ucol.h>

#include <memory>

#include "kernel/locale_state.h"
#include "qdwin/kernel.h"

namespace qdwin::kernel {
namespace {

struct CollatorCloser {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};

struct ThreadCollator {
  LCID locale = 0;
  std::unique_ptr<UCollator, CollatorCloser> collator;
};

thread_local ThreadCollator thread_collator;

UCollator* CollatorForThread() {
  LCID locale = GetThreadLocale();
  if (thread_collator.collator && thread_collator.locale == locale) return thread_collator.collator.get();
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open(IcuLocaleFor(locale).c_str(), &status);
  if (U_FAILURE(status)) return nullptr;
  thread_collator.locale = locale;
  thread_collator.collator.reset(collator);
  return collator;
}

int Ordinal(LPCWSTR a, LPCWSTR b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b ? 0 : (*a < *b ? -1 : 1);
}

// Null sorts before every string, as on Windows.
int Compare(LPCWSTR a, LPCWSTR b, bool ignore_case) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  UCollator* collator = CollatorForThread();
  if (!collator) return Ordinal(a, b);
  ucol_setStrength(collator, ignore_case ? UCOL_SECONDARY : UCOL_TERTIARY);
  switch (ucol_strcoll(collator, a, -1, b, -1)) {
    case UCOL_LESS: return -1;
    case UCOL_GREATER: return 1;
    default: return 0;
  }
}

}  // namespace
}  // namespace qdwin::kernel

QDWIN_API int lstrlenW(LPCWSTR text) {
  if (!text) return 0;
  int length = 0;
  while (text[length]) ++length;
  return length;
}

QDWIN_API int lstrcmpW(LPCWSTR a, LPCWSTR b) { return qdwin::kernel::Compare(a, b, false); }
QDWIN_API int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return qdwin::kernel::Compare(a, b, true); }

// Copies at most capacity - 1 characters and always ends the copy with a null.
QDWIN_API LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int capacity) {
  if (!destination || capacity <= 0) return destination;
  int i = 0;
  for (; source && i < capacity - 1 && source[i]; ++i) destination[i] = source[i];
  destination[i] = 0;
  return destination;
}
