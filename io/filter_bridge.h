// CallFilterModule: the one road to the import and export filter modules, which convert
// between native memory images and the formats the component does not read itself.
//
// Least form: the module is loaded from the component's folder for one call and freed
// after it; imports and exports go through memory only (no file, no helper control, no
// XML state, no PDF). Every native image that comes back must pass CheckNativeData, and
// every image handed out is checked first.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct DocumentSettings;

namespace filter_error {
inline constexpr ErrorCode kModuleMissing = 30400;  // QDERR_FILTERMODULEMISSING
inline constexpr ErrorCode kEntryMissing = 34497;   // QDERR_FILTERENTRYMISSING
inline constexpr ErrorCode kInfoMissing = 34501;    // QDERR_FILTERINFOMISSING
inline constexpr ErrorCode kUnusable = 34502;       // QDERR_FILTERUNUSABLE
inline constexpr uint16_t kStatusBits = 0x740;      // or-ed into a module's own status
}  // namespace filter_error

inline constexpr uint16_t kFilterFormatHtmlClipboard = 15;
inline constexpr uint16_t kFilterFormatRtf = 7;

// Import (import true: source is the data, the answer a native image) or export (source is
// a native image, the answer the module's data). Null when nothing came back; *error gets
// the failure (0 when the module simply returned nothing). *size gets the module's size.
HGLOBAL CallFilterModule(HWND window, CEditorInstance* instance, uint16_t format, HGLOBAL source,
                         const DocumentSettings* settings, bool import, int32_t* size, ErrorCode* error);

}  // namespace qd
