// The LoadSaveRequest of QDM_LOAD and QDM_SAVE as the handlers see it: a copy of the host's
// record taken at the start (the host's memory is read once, whole) and written back with
// the out fields at the end, and the checks every request passes first.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qd34.h"
#include "qdwin/kernel.h"

namespace qd {

struct CEditorInstance;

namespace request_error {
inline constexpr ErrorCode kBadLoadRequest = 44224;     // QDERR_BADLOADREQUEST
inline constexpr ErrorCode kBadSaveRequest = 44233;     // QDERR_BADSAVEREQUEST
inline constexpr ErrorCode kFormatTooNew = 44235;       // QDERR_FORMATTOONEW
inline constexpr ErrorCode kSaveDialogUnset = 44238;    // QDERR_SAVEDIALOGUNSET
inline constexpr ErrorCode kLoadDialogUnset = 44239;    // QDERR_LOADDIALOGUNSET
inline constexpr ErrorCode kDoesNotFit = 896;           // QDERR_DOESNOTFIT
inline constexpr ErrorCode kFileDialogFailed = 15565;   // QDERR_FILEDIALOGFAILED
inline constexpr ErrorCode kFileOpenFailed = 15566;     // QDERR_FILEOPENFAILED
inline constexpr ErrorCode kFilterModuleMissing = 30400;  // QDERR_FILTERMODULEMISSING
}  // namespace request_error

inline constexpr uint16_t kOldestCaller = 500;
inline constexpr uint16_t kNewestCaller = 3405;
inline constexpr uint16_t kFirstWideFormatCaller = 600;
inline constexpr uint16_t kLastFormat = 17;
inline constexpr uint32_t kLoadingStyleBit = 0x10000000;

inline bool HasFile(const LoadSaveRequest& request) {
  return request.file != UINT64_MAX && request.file != 0;
}
inline HANDLE FileOf(const LoadSaveRequest& request) {
  return HasFile(request) ? reinterpret_cast<HANDLE>(request.file) : INVALID_HANDLE_VALUE;
}

// Zeroes the size field and checks version, format and module name; then, when the request
// names no source (load) or asks for the save dialog, the mask is narrowed and a dialog
// without settings or with no mask left refused (44239, 44238); *dialog tells that the
// request goes on through the file dialog.
[[nodiscard]] ErrorCode CheckLoadSaveRequest(const CEditorInstance* instance, LoadSaveRequest* request, bool load,
                                             bool* dialog);

// The formats that go through a filter module (or the XML state) on a load or a save.
bool IsModuleLoadFormat(uint16_t format);
bool IsModuleSaveFormat(uint16_t format);

}  // namespace qd
