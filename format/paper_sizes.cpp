// The built-in papers and the paper list of a formatting device.
#include "format/paper_sizes.h"

#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "layout/formatting_device.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

// Standard sizes in tenths of a millimetre, in the order the paper list gives them.
const BuiltInPaper kBuiltInPaperSizes[kBuiltInPaperCount] = {
    {u"Letter", 2159, 2794},
    {u"Tabloid", 2794, 4318},
    {u"Ledger", 4318, 2794},
    {u"Legal", 2159, 3556},
    {u"Statement", 1397, 2159},
    {u"Executive", 1841, 2667},
    {u"A3", 2970, 4200},
    {u"A4", 2100, 2970},
    {u"A4 Small", 2100, 2970},
    {u"A5", 1480, 2100},
    {u"B4 (JIS)", 2570, 3640},
    {u"B5 (JIS)", 1820, 2570},
    {u"Folio", 2159, 3302},
    {u"Quarto", 2150, 2750},
    {u"10x14", 2540, 3556},
    {u"11x17", 2794, 4318},
    {u"Note", 2159, 2794},
    {u"Envelope #9", 984, 2254},
    {u"Envelope #10", 1047, 2413},
    {u"Envelope #11", 1143, 2635},
    {u"Envelope #12", 1206, 2794},
    {u"Envelope #14", 1270, 2921},
    {u"C size sheet", 4318, 5588},
    {u"D size sheet", 5588, 8636},
    {u"E size sheet", 8636, 11176},
    {u"Envelope DL", 1100, 2200},
    {u"Envelope C5", 1620, 2290},
    {u"Envelope C3", 3240, 4580},
    {u"Envelope C4", 2290, 3240},
    {u"Envelope C6", 1140, 1620},
    {u"Envelope C65", 1140, 2290},
    {u"Envelope B4", 2500, 3530},
    {u"Envelope B5", 1760, 2500},
    {u"Envelope B6", 1760, 1250},
    {u"Envelope", 1100, 2300},
    {u"Envelope Monarch", 984, 1905},
    {u"6 3/4 Envelope", 920, 1651},
    {u"US Std Fanfold", 3778, 2794},
    {u"German Std Fanfold", 2159, 3048},
    {u"German Legal Fanfold", 2159, 3302},
    {u"B4 (ISO)", 2500, 3530},
    {u"Japanese Postcard", 1000, 1480},
    {u"9x11", 2286, 2794},
    {u"10x11", 2540, 2794},
    {u"15x11", 3810, 2794},
    {u"Envelope Invite", 2200, 2200},
    {u"Letter Extra", 2413, 3048},
    {u"Legal Extra", 2413, 3810},
    {u"A4 Extra", 2354, 3223},
    {u"Letter Transverse", 2159, 2794},
    {u"A4 Transverse", 2100, 2970},
    {u"Letter Extra Transverse", 2413, 3048},
    {u"Super A", 2270, 3560},
    {u"Super B", 3050, 4870},
    {u"Letter Plus", 2159, 3223},
    {u"A4 Plus", 2100, 3300},
    {u"A5 Transverse", 1480, 2100},
    {u"B5 (JIS) Transverse", 1820, 2570},
    {u"A3 Extra", 3220, 4450},
    {u"A5 Extra", 1740, 2350},
    {u"B5 (ISO) Extra", 2010, 2760},
    {u"A2", 4200, 5940},
    {u"A3 Transverse", 2970, 4200},
    {u"A3 Extra Transverse", 3220, 4450},
    {u"Japanese Double Postcard", 2000, 1480},
    {u"A6", 1050, 1480},
    {u"Japanese Envelope Kaku #2", 2400, 3320},
    {u"Japanese Envelope Kaku #3", 2160, 2770},
    {u"Japanese Envelope Chou #3", 1200, 2350},
    {u"Japanese Envelope Chou #4", 900, 2050},
    {u"Letter Rotated", 2794, 2159},
    {u"A3 Rotated", 4200, 2970},
    {u"A4 Rotated", 2970, 2100},
    {u"A5 Rotated", 2100, 1480},
    {u"B4 (JIS) Rotated", 3640, 2570},
    {u"B5 (JIS) Rotated", 2570, 1820},
    {u"Japanese Postcard Rotated", 1480, 1000},
    {u"Double Japan Postcard Rotated", 1480, 2000},
    {u"A6 Rotated", 1480, 1050},
    {u"Japan Envelope Kaku #2 Rotated", 3320, 2400},
    {u"Japan Envelope Kaku #3 Rotated", 2770, 2160},
    {u"Japan Envelope Chou #3 Rotated", 2350, 1200},
    {u"Japan Envelope Chou #4 Rotated", 2050, 900},
    {u"B6 (JIS)", 1280, 1820},
    {u"B6 (JIS) Rotated", 1820, 1280},
    {u"12x11", 3049, 2795},
    {u"Japan Envelope You #4", 1050, 2350},
    {u"Japan Envelope You #4 Rotated", 2350, 1050},
    {u"PRC Envelope #1", 1020, 1650},
    {u"PRC Envelope #3", 1250, 1760},
    {u"PRC Envelope #4", 1100, 2080},
    {u"PRC Envelope #5", 1100, 2200},
    {u"PRC Envelope #6", 1200, 2300},
    {u"PRC Envelope #7", 1600, 2300},
    {u"PRC Envelope #8", 1200, 3090},
    {u"PRC Envelope #9", 2290, 3240},
    {u"PRC Envelope #10", 3240, 4580},
    {u"PRC Envelope #1 Rotated", 1650, 1020},
    {u"PRC Envelope #3 Rotated", 1760, 1250},
    {u"PRC Envelope #4 Rotated", 2080, 1100},
    {u"PRC Envelope #5 Rotated", 2200, 1100},
    {u"PRC Envelope #6 Rotated", 2300, 1200},
    {u"PRC Envelope #7 Rotated", 2300, 1600},
    {u"PRC Envelope #8 Rotated", 3090, 1200},
    {u"PRC Envelope #9 Rotated", 3240, 2290},
};

// A block of n entries and the zero entry behind them.
HGLOBAL AllocatePaperList(int n) {
  // GPTR gives fixed, zeroed memory: the handle can be used directly as a pointer, and the end
  // entry needs no writing. The 105 built-in papers take 106 entries of 136 bytes, 14416 in all.
  return GlobalAlloc(GPTR, static_cast<SIZE_T>(n + 1) * sizeof(PaperEntry));
}

// Copies at most 63 characters and reads no further, so a source field of 64 characters without a
// terminator is handled too.
void CopyName(WCHAR* destination, const WCHAR* source) {
  int i = 0;
  for (; i < kPaperNameLength - 1 && source[i] != 0; ++i) destination[i] = source[i];
  destination[i] = 0;
}

HGLOBAL BuiltInPaperList() {
  HGLOBAL block = AllocatePaperList(kBuiltInPaperCount);
  if (block == nullptr) return nullptr;
  auto* entries = static_cast<PaperEntry*>(block);
  for (int i = 0; i < kBuiltInPaperCount; ++i) {
    // Letter, 2159 by 2794, becomes 12240 by 15840 twips, which is exactly 8.5 by 11 inches.
    entries[i].width = TenthsMillimetreToTwips(kBuiltInPaperSizes[i].width);
    entries[i].height = TenthsMillimetreToTwips(kBuiltInPaperSizes[i].height);
    CopyName(entries[i].name, kBuiltInPaperSizes[i].name);
  }
  return block;
}

}  // namespace

// The table is static and has no end entry: callers must stop at kBuiltInPaperCount and must not
// free it.
const BuiltInPaper* BuiltInPaperSizes() { return kBuiltInPaperSizes; }

// 254 tenths of a millimetre are one inch, or 1440 twips. MulDiv multiplies in 64 bits and rounds:
// an A4 width of 2100 gives 11905.5 and so 11906. It returns -1 if the result does not fit.
int32_t TenthsMillimetreToTwips(int32_t value) { return MulDiv(value, 1440, 254); }

int QueryPrinterCapability(const WCHAR* device, const WCHAR* port, WORD capability, WCHAR* output) {
  return DeviceCapabilitiesW(device, port, capability, output, nullptr);
}

HGLOBAL GetPaperList(const WCHAR* device, const WCHAR* port, PaperCapabilityQuery query) {
  if (device == nullptr || device[0] == 0) return BuiltInPaperList();
  // A null output asks only for the number of papers, which sizes both buffers below.
  const int n = query(device, port, DC_PAPERNAMES, nullptr);
  // Covers a failed query, reported as -1, as well as an empty list, before the count is cast to
  // an unsigned size.
  if (n <= 0) return nullptr;
  // The names arrive as fixed fields of 64 characters with no separators: for three papers the
  // buffer holds 192, and the third name starts at 128.
  std::vector<WCHAR> names(static_cast<size_t>(n) * kPaperNameLength, 0);
  std::vector<POINT> sizes(static_cast<size_t>(n));
  // Both answers must match the first count, because names and sizes are paired by index alone.
  if (query(device, port, DC_PAPERNAMES, names.data()) != n) return nullptr;
  // This capability writes POINT values in tenths of a millimetre; the cast only satisfies the
  // shared parameter type.
  if (query(device, port, DC_PAPERSIZE, reinterpret_cast<WCHAR*>(sizes.data())) != n) return nullptr;
  // Allocated after the last query, so none of the earlier returns has a block to free.
  HGLOBAL block = AllocatePaperList(n);
  if (block == nullptr) return nullptr;
  auto* entries = static_cast<PaperEntry*>(block);
  for (int i = 0; i < n; ++i) {
    entries[i].width = TenthsMillimetreToTwips(sizes[static_cast<size_t>(i)].x);
    entries[i].height = TenthsMillimetreToTwips(sizes[static_cast<size_t>(i)].y);
    // A name that fills all 64 characters is cut to keep the entry terminated.
    CopyName(entries[i].name, &names[static_cast<size_t>(i) * kPaperNameLength]);
  }
  return block;
}

void GetFormattingDevicePrinter(const CEditorInstance* instance, WCHAR* name, WCHAR* port) {
  // Cleared first, so the early return for the display leaves both strings empty, which callers
  // read as "no printer".
  name[0] = 0;
  port[0] = 0;
  const uint16_t device = NormalizeDeviceValue(instance->formatting_device);
  if (device == kDeviceDisplay) return;
  WCHAR string[kDeviceNameCapacity] = {};
  if (device == kDeviceDefaultPrinter) {
    (void)GetDefaultPrinterString(string, kDeviceNameCapacity);
  } else {
    (void)GetDeviceAtomName(device, string, kDeviceNameCapacity);
  }
  // The results of the lookups are ignored, so the terminator is forced here to bound what the
  // parser reads in either case.
  string[kDeviceNameLength] = 0;
  (void)ParseDeviceString(string, name, nullptr, port);
  // Only the default printer has this second source. A named device that yields no name stays
  // empty, and GetFormattingDevicePaperList turns that into null.
  if (name[0] == 0 && device == kDeviceDefaultPrinter) {
    // No "device" entry names one: the system's default printer (the built-in PDF printer).
    DWORD size = kDeviceNameCapacity;
    // The size counts characters, not bytes. On failure the name is emptied again so that the
    // buffer's content is not taken for a printer.
    if (GetDefaultPrinterW(name, &size) == FALSE) name[0] = 0;
  }
}

HGLOBAL GetFormattingDevicePaperList(const CEditorInstance* instance) {
  // The display must be sorted out before the printer lookup, which would answer an empty name for
  // it and so end in null instead of the built-in papers.
  if (NormalizeDeviceValue(instance->formatting_device) == kDeviceDisplay) return GetPaperList(nullptr, nullptr);
  WCHAR name[kDeviceNameCapacity] = {};
  WCHAR port[kDeviceNameCapacity] = {};
  GetFormattingDevicePrinter(instance, name, port);
  // Without this test GetPaperList would take the empty name as a request for the built-in papers
  // and list sizes that no printer has reported.
  if (name[0] == 0) return nullptr;  // no printer behind the value: no papers to list
  return GetPaperList(name, port);
}

}  // namespace qd
