// The printer table and print jobs.
//
// Printers come from the profile: "windows"/"device" names the default as "name,driver,port",
// and each key of the "devices" section is a printer whose value is "driver,port". When the
// profile names none, the one printer is "QD PDF Printer". Every printer prints to PDF.
// What stays true: a printer DC's `job` is non-null and owned by the DC (freed in DeleteDC);
// its page geometry always follows job->devmode.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "gdi/device_context.h"

namespace qdwin::gdi {

inline constexpr char16_t kPdfPrinterName[] = u"QD PDF Printer";
inline constexpr int kPrinterDpi = 600;

struct PaperInfo {
  WORD id;
  const char16_t* name;
  int width;   // .1 mm, portrait
  int height;  // .1 mm, portrait
};
const std::vector<PaperInfo>& Papers();
const PaperInfo* FindPaper(int id);

struct PrinterInfo {
  std::u16string name;
  std::u16string driver;
  std::u16string port;
  bool is_default = false;
  int offset_tenth_mm = 0;  // unprintable margin on every side
};
std::vector<PrinterInfo> Printers();
// The printer of that name (null or empty: the default); false when unknown.
bool FindPrinter(const WCHAR* device, PrinterInfo* out);
// The printer's defaults, then the fields of `in` that its dmFields names.
DEVMODEW PrinterDevMode(const PrinterInfo& printer, const DEVMODEW* in);

struct PrintJob {
  PrinterInfo printer;
  DEVMODEW devmode{};
  std::string output;              // the PDF file of the current document
  cairo_surface_t* pdf = nullptr;  // between StartDocW and EndDoc
  bool in_doc = false;
  bool in_page = false;
  int pages = 0;
  int job_id = 0;
  ~PrintJob();
};

// CreateDCW/CreateICW for a printer; null when the printer is unknown.
HDC CreatePrinterDC(const WCHAR* device, const DEVMODEW* devmode, bool information);
// Sets the DC's device size, resolution and offsets from job->devmode.
void ApplyPageGeometry(DeviceContext& dc);

}  // namespace qdwin::gdi
