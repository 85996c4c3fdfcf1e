// WINSPOOL queries: DeviceCapabilitiesW, the printer handles of OpenPrinterW,
// DocumentPropertiesW, GetDefaultPrinterW and EnumPrintersW.
#include <cstring>
#include <string>

#include "gdi/printers.h"
#include "qdwin/kernel.h"

using namespace qdwin::gdi;

namespace {

// The caller gets no way to pass a buffer size, so it must call first with a null `output`, read
// the count, and come back with room for that many T. Both calls return the same count. An empty
// list skips the copy, since its data() may be null.
template <typename T>
int Answer(const std::vector<T>& items, void* output) {
  if (output && !items.empty()) std::memcpy(output, items.data(), items.size() * sizeof(T));
  return static_cast<int>(items.size());
}

// Fixed-width names (64 or 24 WCHARs each, padded with zeros).
int Names(const std::vector<const char16_t*>& names, size_t width, void* output) {
  // Name i starts at out + i * width whatever the lengths before it, so callers can index the list
  // like an array of fixed slots.
  if (output) {
    auto* out = static_cast<WCHAR*>(output);
    for (size_t i = 0; i < names.size(); ++i) {
      WCHAR* slot = out + i * width;
      std::memset(slot, 0, width * sizeof(WCHAR));
      // Stopping at width - 1 keeps at least one of the zeros from memset as the terminator: a
      // 64-character name in a 64-wide slot is cut to 63, while the 20 characters of
      // "Automatically Select" leave four zeros in a 24-wide slot.
      for (size_t j = 0; names[i][j] && j + 1 < width; ++j) slot[j] = names[i][j];
    }
  }
  return static_cast<int>(names.size());
}

// Holds its own copy of the printer, so DocumentPropertiesW can answer from the handle without
// searching by name again. Made in OpenPrinterW and freed in ClosePrinter.
struct PrinterHandle {
  PrinterInfo printer;
};

// The cast holds because OpenPrinterW stores nothing but PrinterHandle objects under
// HandleKind::Printer; anything else added under that kind would break it.
PrinterHandle* LookupPrinterHandle(HANDLE handle) {
  return static_cast<PrinterHandle*>(qdwin::LookupHandle(qdwin::HandleKind::Printer, qdwin::FromHandle(handle)));
}

}  // namespace

QDWIN_API int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR /*port*/, WORD capability, LPWSTR output,
                                  const DEVMODEW* devmode) {
  PrinterInfo printer;
  // A null name must be turned away here, because FindPrinter takes null as a request for the
  // default printer, which is how GetDefaultPrinterW uses it.
  if (!device || !FindPrinter(device, &printer)) return -1;
  const std::vector<PaperInfo>& papers = Papers();
  switch (capability) {
    case DC_PAPERS: {
      std::vector<WORD> ids;
      // Ids, names and sizes are all built by walking Papers() in the same order, so entry i of
      // each answer describes the same paper. Sorting or filtering one list alone would break that
      // pairing.
      for (const PaperInfo& p : papers) ids.push_back(p.id);
      return Answer(ids, output);
    }
    case DC_PAPERNAMES:
    case DC_MEDIAREADY: {
      std::vector<const char16_t*> names;
      for (const PaperInfo& p : papers) names.push_back(p.name);
      return Names(names, CCHPAPERNAME, output);
    }
    case DC_PAPERSIZE: {
      std::vector<POINT> sizes;
      for (const PaperInfo& p : papers) sizes.push_back(POINT{p.width, p.height});
      return Answer(sizes, output);
    }
    case DC_BINS: return Answer(std::vector<WORD>{DMBIN_AUTO}, output);
    case DC_BINNAMES: return Names({u"Automatically Select"}, CCHBINNAME, output);
    case DC_ENUMRESOLUTIONS: return Answer(std::vector<LONG>{kPrinterDpi, kPrinterDpi}, output);
    case DC_FIELDS: return static_cast<int>(PrinterDevMode(printer, devmode).dmFields);
    case DC_SIZE: return sizeof(DEVMODEW);
    // No private driver data follows the structure, which agrees with DC_SIZE and with the size
    // DocumentPropertiesW reports; the three must change together.
    case DC_EXTRA: return 0;
    case DC_VERSION: return DM_SPECVERSION;
    case DC_DRIVER: return 0x0100;
    case DC_ORIENTATION: return 90;  // landscape turns the page 90 degrees counter-clockwise
    case DC_DUPLEX: return 0;
    case DC_COPIES: return 999;
    case DC_COLLATE: return 1;
    case DC_COLORDEVICE: return 1;
    case DC_TRUETYPE: return DMTT_DOWNLOAD;
    case DC_NUP: return Answer(std::vector<DWORD>{1}, output);
    // Width goes in the low word and length in the high word, so 100 by 100 is 10 mm by 10 mm.
    case DC_MINEXTENT: return MAKELONG(100, 100);        // .1 mm
    case DC_MAXEXTENT: return MAKELONG(32767, 32767);
    default: return -1;
  }
}

QDWIN_API BOOL OpenPrinterW(LPWSTR name, HANDLE* handle, PRINTER_DEFAULTSW* /*defaults*/) {
  if (!handle) return FALSE;
  *handle = nullptr;
  PrinterInfo printer;
  if (!FindPrinter(name, &printer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* object = new PrinterHandle{printer};
  const uint64_t value = qdwin::AddHandle(qdwin::HandleKind::Printer, object);
  // Without a table entry nothing else knows the object, so it is freed here. After a successful
  // add, ClosePrinter is what frees it.
  if (value == 0) {
    delete object;
    return FALSE;
  }
  *handle = qdwin::ToHandle<HANDLE>(value);
  return TRUE;
}

QDWIN_API BOOL ClosePrinter(HANDLE handle) {
  PrinterHandle* object = LookupPrinterHandle(handle);
  // The handle leaves the table before the object is deleted, so a later lookup can't reach freed
  // memory, and a failed removal deletes nothing.
  if (!object || !qdwin::RemoveHandle(qdwin::HandleKind::Printer, qdwin::FromHandle(handle))) return FALSE;
  delete object;
  return TRUE;
}

QDWIN_API LONG DocumentPropertiesW(HWND /*hwnd*/, HANDLE handle, LPWSTR device, PDEVMODEW output, PDEVMODEW input,
                                   DWORD mode) {
  PrinterInfo printer;
  // A live printer handle wins over the device name; the name is searched only when the handle
  // finds nothing.
  if (const PrinterHandle* object = LookupPrinterHandle(handle)) {
    printer = object->printer;
  } else if (!FindPrinter(device, &printer)) {
    return -1;
  }
  // A size query needs no output buffer, so it is answered before `output` is checked, but the
  // printer must still exist.
  if (mode == 0) return sizeof(DEVMODEW);
  if (!(mode & DM_OUT_BUFFER)) return 1;  // IDOK: nothing asked back
  // `input` is passed on only when DM_IN_BUFFER is set, so a caller may leave it unset otherwise.
  if (!output) return -1;
  *output = PrinterDevMode(printer, (mode & DM_IN_BUFFER) ? input : nullptr);
  return 1;
}

QDWIN_API BOOL GetDefaultPrinterW(LPWSTR buffer, LPDWORD size) {
  PrinterInfo printer;
  if (!size || !FindPrinter(nullptr, &printer)) return FALSE;
  // Counted in WCHARs with the terminator, not in bytes: a 10-character name needs 11. The same
  // figure goes back through `size` on success and when the buffer is too small.
  const DWORD need = static_cast<DWORD>(printer.name.size() + 1);
  if (!buffer || *size < need) {
    *size = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, printer.name.c_str(), need * sizeof(WCHAR));
  *size = need;
  return TRUE;
}

namespace {

// Lays out records then their strings (and DEVMODEs for level 2) in the caller's buffer.
class EnumLayout {
 public:
  // Strings start right after the record array. A null buffer turns the layout into a pure
  // measurement: the pointers come back null but the offset still advances.
  EnumLayout(LPBYTE buffer, DWORD size, size_t records_bytes) : buffer_(buffer), size_(size), at_(records_bytes) {}
  LPWSTR String(const std::u16string& s) {
    const size_t bytes = (s.size() + 1) * sizeof(WCHAR);
    // Rounds up to an even offset for WCHAR alignment, 161 to 162.
    at_ = (at_ + 1) & ~size_t{1};
    LPWSTR out = Fits(bytes) ? reinterpret_cast<LPWSTR>(buffer_ + at_) : nullptr;
    if (out) std::memcpy(out, s.c_str(), bytes);
    // Advances even when the string did not fit, so used() ends as the full size needed and not
    // the part written.
    at_ += bytes;
    return out;
  }
  LPDEVMODEW DevMode(const DEVMODEW& dm) {
    // Rounds up to a multiple of 8, for example 170 to 176. The padding counts towards the needed
    // size.
    at_ = (at_ + 7) & ~size_t{7};
    LPDEVMODEW out = Fits(sizeof dm) ? reinterpret_cast<LPDEVMODEW>(buffer_ + at_) : nullptr;
    if (out) std::memcpy(out, &dm, sizeof dm);
    at_ += sizeof dm;
    return out;
  }
  size_t used() const { return at_; }

 private:
  bool Fits(size_t bytes) const { return buffer_ && at_ + bytes <= size_; }
  LPBYTE buffer_;
  DWORD size_;
  size_t at_;
};

}  // namespace

QDWIN_API BOOL EnumPrintersW(DWORD flags, LPWSTR /*name*/, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                             LPDWORD returned) {
  if (!needed || !returned || (level != 2 && level != 4 && level != 5)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<PrinterInfo> printers = Printers();
  if (flags & PRINTER_ENUM_DEFAULT) {
    std::erase_if(printers, [](const PrinterInfo& p) { return !p.is_default; });
  }
  const size_t record = level == 2 ? sizeof(PRINTER_INFO_2W) : level == 4 ? sizeof(PRINTER_INFO_4W) : sizeof(PRINTER_INFO_5W);
  const size_t records_bytes = record * printers.size();
  // If even the records don't fit, the layout gets no buffer and nothing is written. If they fit
  // but the strings don't, some data is written before the call fails, so callers must ignore the
  // buffer on failure.
  const bool room = buffer && size >= records_bytes;
  EnumLayout layout(room ? buffer : nullptr, size, records_bytes);
  for (size_t i = 0; i < printers.size(); ++i) {
    const PrinterInfo& p = printers[i];
    const DWORD attributes = PRINTER_ATTRIBUTE_LOCAL | (p.is_default ? PRINTER_ATTRIBUTE_DEFAULT : 0);
    if (level == 4) {
      PRINTER_INFO_4W info{layout.String(p.name), nullptr, attributes};
      if (room) std::memcpy(buffer + i * record, &info, sizeof info);
    } else if (level == 5) {
      // Braced initialisers run left to right, so the name is always laid out before the port.
      PRINTER_INFO_5W info{layout.String(p.name), layout.String(p.port), attributes, 15000, 45000};
      if (room) std::memcpy(buffer + i * record, &info, sizeof info);
    } else {
      PRINTER_INFO_2W info{};
      info.pPrinterName = layout.String(p.name);
      info.pPortName = layout.String(p.port);
      info.pDriverName = layout.String(p.driver);
      info.pDevMode = layout.DevMode(PrinterDevMode(p, nullptr));
      info.Attributes = attributes;
      if (room) std::memcpy(buffer + i * record, &info, sizeof info);
    }
  }
  *needed = static_cast<DWORD>(layout.used());
  // One pass both fills and measures, so the verdict comes last. With a 24-byte record and a
  // 9-character name (20 bytes), 44 bytes succeed and 43 fail, with `needed` set to 44 both times.
  if (!buffer || size < layout.used()) {
    *returned = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *returned = static_cast<DWORD>(printers.size());
  return TRUE;
}
