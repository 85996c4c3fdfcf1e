// The paper list of a formatting device: paper names and sizes in twips, from a printer's
// DeviceCapabilitiesW answers or, for the display, from the built-in papers.
//
// The list is one fixed global block of PaperEntry records ended by an all-zero entry; the
// caller owns it and frees it with GlobalFree. A list is whole or null, never half-filled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

constexpr int kPaperNameLength = 64;
constexpr int kBuiltInPaperCount = 105;

#pragma pack(push, 1)
struct PaperEntry {
  int32_t width;   // twips
  int32_t height;  // twips
  WCHAR name[kPaperNameLength];
};
static_assert(sizeof(PaperEntry) == 136);
static_assert(offsetof(PaperEntry, name) == 8);
#pragma pack(pop)

struct BuiltInPaper {
  const WCHAR* name;
  int32_t width;   // tenths of a millimetre
  int32_t height;
};
const BuiltInPaper* BuiltInPaperSizes();

// The DeviceCapabilitiesW road; tests hand in their own.
using PaperCapabilityQuery = int (*)(const WCHAR* device, const WCHAR* port, WORD capability, WCHAR* output);
int QueryPrinterCapability(const WCHAR* device, const WCHAR* port, WORD capability, WCHAR* output);

// Tenths of a millimetre to twips, rounded to the nearest.
int32_t TenthsMillimetreToTwips(int32_t value);

// A null or empty device gives the built-in papers; a printer that answers no papers, or a
// different count for names and sizes, gives null, as does missing memory.
[[nodiscard]] HGLOBAL GetPaperList(const WCHAR* device, const WCHAR* port,
                                   PaperCapabilityQuery query = QueryPrinterCapability);

struct CEditorInstance;
// The printer name and port of the window's formatting device; both empty for the display.
// Each buffer holds 256 characters.
void GetFormattingDevicePrinter(const CEditorInstance* instance, WCHAR* name, WCHAR* port);
// The list for the window's formatting device (display, default printer or named printer).
[[nodiscard]] HGLOBAL GetFormattingDevicePaperList(const CEditorInstance* instance);

}  // namespace qd
