// Error codes and the error road.
//
// Failures travel as 16-bit codes: class (bits 12-15), area (6-11), number (0-5). Codes
// below 64 are statuses, not errors. Inside a message handler a failure is thrown as an
// ErrorException and caught at the handler's top, which passes it to ReportError; code
// outside handlers returns the code (0 for success). ReportError keeps one pending error for
// the whole process, in the public 32-bit form, until GetErrorCode or QDGetErrorCode reads it.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

using ErrorCode = uint16_t;
constexpr ErrorCode kOk = 0;

// The one exception type of the component; it never leaves a handler.
struct ErrorException {
  ErrorCode code;
};

[[noreturn]] void ThrowError(ErrorCode code);
inline void ThrowIfError(ErrorCode code) {
  if (code != kOk) ThrowError(code);
}

constexpr ErrorCode MakeErrorCode(unsigned error_class, unsigned area, unsigned number) {
  return static_cast<ErrorCode>(((error_class & 0xF) << 12) | ((area & 0x3F) << 6) | (number & 0x3F));
}

// The public form: number, area, extra byte (1 when 0) and class, one byte each from the lowest.
uint32_t PackErrorCode(ErrorCode code, uint8_t extra);

// Records the first error of the process, empties the window's notification queue and sends
// QDN_ERROR at once. Codes below 64 and reports while an error is pending change nothing.
void ReportError(HWND window, ErrorCode code, uint8_t extra = 0);
// The same rule, but QDN_ERROR is queued and the queue kept: for code that must not call the
// host back in the middle of an operation.
void ReportErrorDeferred(HWND window, ErrorCode code, uint8_t extra = 0);

// Takes the pending public error and clears it (0 when none).
uint32_t TakePendingError();
// CreateWrenfoldW puts back the error that was pending before a successful creation.
uint32_t PeekPendingError();
void RestorePendingError(uint32_t value);

}  // namespace qd
