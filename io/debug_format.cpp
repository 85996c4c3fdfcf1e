// DebugQDFormat: the native data check for hosts and filter modules.
#include "io/native_checker.h"
#include "qd34.h"

QD_EXPORT DWORD DebugQDFormat(HGLOBAL image, ULONGLONG* size_or_offset) {
  uint64_t reported = 0;
  const qd::ErrorCode rc = qd::CheckNativeData(image, &reported, nullptr);
  if (size_or_offset != nullptr) *size_or_offset = reported;
  return qd::PackCheckerCode(rc);
}
