// The printer table (from the profile), the papers, printer DEVMODEs and printer DCs.
//
// The table is read from the profile on every call, so a test that changes the profile sees
// the change. The built-in "QD PDF Printer" has no unprintable margin; a printer named in the
// profile is taken to be a laser printer with a quarter-inch margin on every side.
#include "gdi/printers.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "gdi/gdi_objects.h"
#include "qdwin/kernel.h"

namespace qdwin::gdi {

// Turns the profile's printer entries into printer DCs. Printers builds the table, FindPrinter
// picks one entry from it, and CreatePrinterDC stores that entry in a new PrintJob with the
// DEVMODE that PrinterDevMode merges from defaults and the caller's request. ApplyPageGeometry
// then derives the DC's pixel sizes from the job, so the job must be filled in before it runs, and
// it must run again whenever job->devmode changes.
void AttachNullSurface(DeviceContext& dc);

// Sizes are in tenths of a millimetre: Letter's 8.5 inches are 215.9 mm, hence 2159. The table is
// built once and never changed, so the pointers FindPaper returns into it stay valid.
const std::vector<PaperInfo>& Papers() {
  static const std::vector<PaperInfo> papers = {
      {DMPAPER_LETTER, u"Letter", 2159, 2794},       {DMPAPER_LEGAL, u"Legal", 2159, 3556},
      {DMPAPER_EXECUTIVE, u"Executive", 1842, 2667}, {DMPAPER_A3, u"A3", 2970, 4200},
      {DMPAPER_A4, u"A4", 2100, 2970},               {DMPAPER_A5, u"A5", 1480, 2100},
      {DMPAPER_B5, u"B5 (JIS)", 1820, 2570},         {DMPAPER_ENV_10, u"Envelope #10", 1048, 2413},
      {DMPAPER_ENV_DL, u"Envelope DL", 1100, 2200},
  };
  return papers;
}

const PaperInfo* FindPaper(int id) {
  for (const PaperInfo& paper : Papers()) {
    if (paper.id == id) return &paper;
  }
  return nullptr;
}

namespace {

std::u16string Trim(std::u16string s) {
  while (!s.empty() && s.front() == u' ') s.erase(s.begin());
  while (!s.empty() && s.back() == u' ') s.pop_back();
  return s;
}

// The result has at least one part, even for an empty string, so callers may read element 0
// unchecked. Empty fields are kept: "a,,b" gives "a", "" and "b".
std::vector<std::u16string> SplitCommas(const std::u16string& s) {
  std::vector<std::u16string> parts(1);
  for (char16_t c : s) {
    if (c == u',') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  for (std::u16string& part : parts) part = Trim(part);
  return parts;
}

// A missing entry gives an empty string. The string is built from the returned count, not up to
// the first null, so that the separators of a key list survive.
std::u16string ProfileString(const char16_t* section, const char16_t* key) {
  std::vector<WCHAR> buffer(4096, 0);
  const DWORD n = GetProfileStringW(section, key, u"", buffer.data(), DWORD(buffer.size()));
  if (key) return std::u16string(buffer.data(), n);
  return std::u16string(buffer.data(), n);  // key list: null-separated, as the profile gives it
}

// Compares without regard to case for ASCII letters only; other characters must match exactly. The
// final length check stops a prefix from matching: "Laser 2" is not "Laser".
bool SameName(const std::u16string& a, const WCHAR* b) {
  size_t i = 0;
  for (; b[i]; ++i) {
    if (i >= a.size()) return false;
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return i == a.size();
}

constexpr int kLaserMargin = 64;  // .1 mm: a quarter inch, rounded

}  // namespace

// The list returned is never empty and has exactly one default: the "device" entry, else the first
// of "devices", else the built-in printer.
std::vector<PrinterInfo> Printers() {
  std::vector<PrinterInfo> printers;
  const std::vector<std::u16string> device = SplitCommas(ProfileString(u"windows", u"device"));
  if (!device[0].empty()) {
    PrinterInfo p;
    p.name = device[0];
    p.driver = device.size() > 1 ? device[1] : u"winspool";
    p.port = device.size() > 2 ? device[2] : u"";
    p.is_default = true;
    printers.push_back(p);
  }
  const std::u16string keys = ProfileString(u"devices", nullptr);
  size_t at = 0;
  // Walks the null-separated names and stops at an empty one. For "A\0B\0" the first name ends at
  // 1, so the next starts at 2.
  while (at < keys.size() && keys[at]) {
    const size_t end = keys.find(u'\0', at);
    const std::u16string name = keys.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
    at = end == std::u16string::npos ? keys.size() : end + 1;
    // The default printer is usually listed under "devices" too; skipping names already present
    // keeps it from appearing twice and keeps its default mark.
    if (std::any_of(printers.begin(), printers.end(), [&](const PrinterInfo& p) { return SameName(p.name, name.c_str()); }))
      continue;
    const std::vector<std::u16string> value = SplitCommas(ProfileString(u"devices", name.c_str()));
    PrinterInfo p;
    p.name = name;
    p.driver = value[0].empty() ? u"winspool" : value[0];
    p.port = value.size() > 1 ? value[1] : u"";
    printers.push_back(p);
  }
  for (PrinterInfo& p : printers) {
    if (p.name != kPdfPrinterName) p.offset_tenth_mm = kLaserMargin;
  }
  if (printers.empty()) {
    PrinterInfo p;
    p.name = kPdfPrinterName;
    p.driver = u"winspool";
    p.port = u"PDF:";
    p.is_default = true;
    printers.push_back(p);
  } else if (std::none_of(printers.begin(), printers.end(), [](const PrinterInfo& p) { return p.is_default; })) {
    printers.front().is_default = true;
  }
  return printers;
}

bool FindPrinter(const WCHAR* device, PrinterInfo* out) {
  const std::vector<PrinterInfo> printers = Printers();
  for (const PrinterInfo& p : printers) {
    // A null or empty name matches the entry marked default, which Printers guarantees to exist.
    if ((!device || !*device) ? p.is_default : SameName(p.name, device)) {
      *out = p;
      return true;
    }
  }
  return false;
}

namespace {

void SetPaper(DEVMODEW& dm, const PaperInfo& paper) {
  dm.dmPaperSize = static_cast<SHORT>(paper.id);
  dm.dmPaperWidth = static_cast<SHORT>(paper.width);
  dm.dmPaperLength = static_cast<SHORT>(paper.height);
  // Clearing first removes the tail of a longer earlier name, such as "Executive" before "A4", and
  // leaves the terminator in place.
  std::memset(dm.dmFormName, 0, sizeof dm.dmFormName);
  for (int i = 0; paper.name[i] && i < CCHFORMNAME - 1; ++i) dm.dmFormName[i] = paper.name[i];
}

}  // namespace

// Starts from a complete set of defaults and lets valid requested fields replace them; a value out
// of range is ignored and the default stays. The device name is cut to CCHDEVICENAME - 1
// characters so that the zeroed last one ends it.
DEVMODEW PrinterDevMode(const PrinterInfo& printer, const DEVMODEW* in) {
  DEVMODEW dm{};
  for (size_t i = 0; i < printer.name.size() && i < CCHDEVICENAME - 1; ++i) dm.dmDeviceName[i] = printer.name[i];
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES |
                DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_TTOPTION |
                DM_COLLATE | DM_FORMNAME;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  // The default paper follows the measurement system: US (iMeasure 1) takes Letter.
  SetPaper(dm, *FindPaper(GetProfileIntW(u"intl", u"iMeasure", 0) == 1 ? DMPAPER_LETTER : DMPAPER_A4));
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = DMBIN_AUTO;
  dm.dmPrintQuality = kPrinterDpi;
  dm.dmColor = DMCOLOR_COLOR;
  dm.dmDuplex = DMDUP_SIMPLEX;
  dm.dmYResolution = kPrinterDpi;
  dm.dmTTOption = DMTT_DOWNLOAD;
  dm.dmCollate = DMCOLLATE_FALSE;
  // Every field read below lies before dmFormName, so a shorter structure is accepted as long as
  // it reaches that far. Anything smaller is treated as no request.
  if (!in || in->dmSize < offsetof(DEVMODEW, dmFormName)) return dm;
  const DWORD f = in->dmFields;
  if ((f & DM_ORIENTATION) && (in->dmOrientation == DMORIENT_PORTRAIT || in->dmOrientation == DMORIENT_LANDSCAPE))
    dm.dmOrientation = in->dmOrientation;
  // The paper id goes first because SetPaper overwrites width and length, which the explicit sizes
  // below must then be able to replace. An unknown id keeps the default paper.
  if (f & DM_PAPERSIZE) {
    if (const PaperInfo* paper = FindPaper(in->dmPaperSize)) SetPaper(dm, *paper);
  }
  // An explicit length or width makes a custom paper.
  if ((f & DM_PAPERLENGTH) && in->dmPaperLength > 0 && in->dmPaperLength != dm.dmPaperLength) {
    dm.dmPaperLength = in->dmPaperLength;
    dm.dmPaperSize = DMPAPER_USER;
  }
  if ((f & DM_PAPERWIDTH) && in->dmPaperWidth > 0 && in->dmPaperWidth != dm.dmPaperWidth) {
    dm.dmPaperWidth = in->dmPaperWidth;
    dm.dmPaperSize = DMPAPER_USER;
  }
  if ((f & DM_SCALE) && in->dmScale > 0) dm.dmScale = in->dmScale;
  // Zero and negative counts leave one copy; larger requests stop at 999.
  if ((f & DM_COPIES) && in->dmCopies > 0) dm.dmCopies = std::min<SHORT>(in->dmCopies, 999);
  if ((f & DM_DEFAULTSOURCE)) dm.dmDefaultSource = in->dmDefaultSource;
  if ((f & DM_COLOR) && (in->dmColor == DMCOLOR_MONOCHROME || in->dmColor == DMCOLOR_COLOR)) dm.dmColor = in->dmColor;
  if ((f & DM_DUPLEX) && in->dmDuplex >= DMDUP_SIMPLEX && in->dmDuplex <= DMDUP_HORIZONTAL) dm.dmDuplex = in->dmDuplex;
  if ((f & DM_COLLATE) && (in->dmCollate == DMCOLLATE_FALSE || in->dmCollate == DMCOLLATE_TRUE))
    dm.dmCollate = in->dmCollate;
  return dm;
}

// A non-null pdf means a document is still open. Finishing it writes out cairo's pending output
// even if another reference to the surface remains; destroying only drops this reference.
PrintJob::~PrintJob() {
  if (pdf) {
    cairo_surface_finish(pdf);
    cairo_surface_destroy(pdf);
  }
}

// Converts tenths of a millimetre to pixels at 600 dpi, 254 tenths to the inch. A4 is 2100 * 600 /
// 254, about 4961 pixels wide, and a margin of 64 is about 151, which leaves 4659 printable.
void ApplyPageGeometry(DeviceContext& dc) {
  const DEVMODEW& dm = dc.job->devmode;
  int w = static_cast<int>(RoundDiv(int64_t{dm.dmPaperWidth} * kPrinterDpi, 254));
  int h = static_cast<int>(RoundDiv(int64_t{dm.dmPaperLength} * kPrinterDpi, 254));
  // The DEVMODE keeps its portrait sizes in landscape too; only the pixel sizes are swapped.
  if (dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(w, h);
  const int offset = static_cast<int>(RoundDiv(int64_t{dc.job->printer.offset_tenth_mm} * kPrinterDpi, 254));
  dc.log_pixels_x = dc.log_pixels_y = kPrinterDpi;
  dc.technology = DT_RASPRINTER;
  // The physical size is the whole sheet, while width and height cover the printable part inside
  // the margins. The surface origin moves device point (0, 0) to the corner of that part.
  dc.physical = SIZE{w, h};
  dc.physical_offset = POINT{offset, offset};
  dc.width = w - 2 * offset;
  dc.height = h - 2 * offset;
  dc.surface_origin = POINT{offset, offset};
  dc.bits_pixel = 24;
  dc.ClipChanged();
}

HDC CreatePrinterDC(const WCHAR* device, const DEVMODEW* devmode, bool information) {
  PrinterInfo printer;
  if (!FindPrinter(device, &printer)) return nullptr;
  auto dc = std::make_unique<DeviceContext>();
  dc->kind = information ? DcKind::Information : DcKind::Printer;
  // The job has to exist before ApplyPageGeometry, which reads the paper and the margin through
  // dc.job.
  dc->job = new PrintJob;
  dc->job->printer = printer;
  dc->job->devmode = PrinterDevMode(printer, devmode);
  ApplyPageGeometry(*dc);
  SelectDefaults(*dc);
  AttachNullSurface(*dc);
  HDC handle = RegisterDC(std::move(dc));
  if (!handle) return nullptr;
  return handle;
}

}  // namespace qdwin::gdi
