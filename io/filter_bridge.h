// CallFilterModule: the one road to the import and export filter modules, which convert
// between native memory images and the formats the component does not read itself.
//
// The module is loaded for one call and freed after it: from the component's folder, else
// from the settings' second module folder. Every native image that comes back must pass
// CheckNativeData, and every image handed out is checked first. A failed call leaves
// nothing behind (module, helper control, information context, PDF index).
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct DocumentSettings;
struct ExportOptions;

namespace filter_error {
inline constexpr ErrorCode kModuleMissing = 30400;  // QDERR_FILTERMODULEMISSING
inline constexpr ErrorCode kEntryMissing = 34497;   // QDERR_FILTERENTRYMISSING
inline constexpr ErrorCode kInfoMissing = 34501;    // QDERR_FILTERINFOMISSING
inline constexpr ErrorCode kUnusable = 34502;       // QDERR_FILTERUNUSABLE
inline constexpr uint16_t kStatusBits = 0x740;      // or-ed into a module's own status
}  // namespace filter_error

inline constexpr uint16_t kFilterFormatHtmlClipboard = 15;
inline constexpr uint16_t kFilterFormatWorkbook = 17;
inline constexpr uint16_t kFilterFormatRtf = 7;
inline constexpr uint16_t kFilterFormatPdf = 14;
inline constexpr uint16_t kFilterFormatXml = 12;

// What a module reads or writes: an import's source block, file or memory; an export's
// native image (null for PDF) and file. file is INVALID_HANDLE_VALUE for none.
struct FilterSource {
  HGLOBAL block = nullptr;
  HANDLE file = reinterpret_cast<HANDLE>(-1);
  const void* memory = nullptr;
};

// Import (answer: a checked native image) or export (answer: the module's data, or 1 when
// it wrote the file). settings (or null) is the caller's: an import copies the page, trailer,
// property and password fields back into it. module_name is read for format 2 only.
HGLOBAL CallFilterModule(HWND window, CEditorInstance* instance, uint16_t format, const WCHAR* module_name,
                         const FilterSource& source, DocumentSettings* settings, bool import, int32_t* size,
                         ErrorCode* error);

// The capability words of the export module of formats 6, 7, 11, 14 and 16 (from the
// component's folder only); 0 at once for other formats.
ErrorCode GetExportFilterCaps(uint16_t format, ExportOptions* record);

// Memory to memory, with settings that are not written back.
HGLOBAL CallFilterModule(HWND window, CEditorInstance* instance, uint16_t format, HGLOBAL source,
                         const DocumentSettings* settings, bool import, int32_t* size, ErrorCode* error);

}  // namespace qd
