// Print jobs on printer DCs: StartDocW, StartPage, EndPage, EndDoc, AbortDoc and ResetDCW.
//
// States: no document → (StartDocW) document open, between pages → (StartPage) in a page →
// (EndPage) between pages → (EndDoc) no document; AbortDoc from any document state drops
// the file. Pages are PDF pages of the paper's size; device units are 600-dpi pixels from
// the printable area's corner. Outside a page, drawing goes nowhere.
//
// The number of the last job and its file are process facts (guarded by their mutex) so a
// test can find the PDF the default printer wrote.
#include <cairo-pdf.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include <unistd.h>

#include "gdi/device_context.h"
#include "gdi/gdi_objects.h"
#include "gdi/printers.h"
#include "gdi/spool_log.h"
#include "qdwin/test_gdi.h"

namespace qdwin::gdi {

void AttachNullSurface(DeviceContext& dc);
std::string PathOf(const WCHAR* name);

namespace {

struct LastJob {
  std::mutex mutex;
  std::string file;
};
LastJob& Last() {
  static LastJob* last = new LastJob;
  return *last;
}

std::atomic<int> next_job_id{1};

std::string SpoolFolder() {
  if (const char* dir = std::getenv("QDWIN_SPOOL_DIR"); dir && *dir) return dir;
  if (const char* dir = std::getenv("TMPDIR"); dir && *dir) return dir;
  return "/tmp";
}

std::string SafeName(const WCHAR* name) {
  std::string out;
  if (name) {
    for (const WCHAR* p = name; *p && out.size() < 64; ++p) {
      const char16_t c = *p;
      out += (c < 0x80 && (std::isalnum(int(c)) || c == '-' || c == '_')) ? char(c) : '_';
    }
  }
  return out.empty() ? "document" : out;
}

double Points(int pixels) { return pixels * 72.0 / kPrinterDpi; }

DeviceContext* PrinterDC(HDC hdc) {
  DeviceContext* dc = LookupDC(hdc);
  return dc && dc->kind == DcKind::Printer && dc->job ? dc : nullptr;
}

}  // namespace
}  // namespace qdwin::gdi

using namespace qdwin::gdi;

QDWIN_API int StartDocW(HDC hdc, const DOCINFOW* info) {
  DeviceContext* dc = PrinterDC(hdc);
  if (!dc || !info || info->cbSize < static_cast<int>(sizeof(DOCINFOW)) || dc->job->in_doc) {
    if (dc) AppendSpoolLog("StartDoc failed");
    return SP_ERROR;
  }
  PrintJob& job = *dc->job;
  job.job_id = next_job_id++;
  if (info->lpszOutput && *info->lpszOutput) {
    job.output = PathOf(info->lpszOutput);
  } else {
    job.output = SpoolFolder() + "/" + SafeName(info->lpszDocName) + "-" + std::to_string(getpid()) + "-" +
                 std::to_string(job.job_id) + ".pdf";
  }
  job.pdf = cairo_pdf_surface_create(job.output.c_str(), Points(dc->physical.cx), Points(dc->physical.cy));
  if (cairo_surface_status(job.pdf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(job.pdf);
    job.pdf = nullptr;
    AppendSpoolLog("StartDoc failed");
    return SP_ERROR;
  }
  if (info->lpszDocName) cairo_pdf_surface_set_metadata(job.pdf, CAIRO_PDF_METADATA_TITLE, SafeName(info->lpszDocName).c_str());
  // Device units are printer pixels; the PDF counts points.
  cairo_surface_set_device_scale(job.pdf, 72.0 / kPrinterDpi, 72.0 / kPrinterDpi);
  job.in_doc = true;
  job.pages = 0;
  {
    LastJob& last = Last();
    std::lock_guard<std::mutex> lock(last.mutex);
    last.file = job.output;
  }
  AppendSpoolLog("StartDoc");
  return job.job_id;
}

QDWIN_API int StartPage(HDC hdc) {
  DeviceContext* dc = PrinterDC(hdc);
  if (!dc || !dc->job->in_doc || dc->job->in_page) return SP_ERROR;
  PrintJob& job = *dc->job;
  cairo_pdf_surface_set_size(job.pdf, Points(dc->physical.cx), Points(dc->physical.cy));
  const int width = dc->width, height = dc->height;
  AttachSurface(*dc, job.pdf, width, height);
  job.in_page = true;
  AppendSpoolLog("StartPage");
  return 1;
}

QDWIN_API int EndPage(HDC hdc) {
  DeviceContext* dc = PrinterDC(hdc);
  if (!dc || !dc->job->in_page) return SP_ERROR;
  cairo_show_page(dc->cr);
  dc->job->in_page = false;
  ++dc->job->pages;
  AttachNullSurface(*dc);
  AppendSpoolLog("EndPage");
  return 1;
}

QDWIN_API int EndDoc(HDC hdc) {
  DeviceContext* dc = PrinterDC(hdc);
  if (!dc || !dc->job->in_doc) return SP_ERROR;
  PrintJob& job = *dc->job;
  if (job.in_page) EndPage(hdc);
  AttachNullSurface(*dc);
  cairo_surface_finish(job.pdf);
  const bool ok = cairo_surface_status(job.pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(job.pdf);
  job.pdf = nullptr;
  job.in_doc = false;
  AppendSpoolLog("EndDoc");
  return ok ? 1 : SP_ERROR;
}

QDWIN_API int AbortDoc(HDC hdc) {
  DeviceContext* dc = PrinterDC(hdc);
  if (!dc || !dc->job->in_doc) return SP_ERROR;
  PrintJob& job = *dc->job;
  AttachNullSurface(*dc);
  cairo_surface_finish(job.pdf);
  cairo_surface_destroy(job.pdf);
  job.pdf = nullptr;
  job.in_doc = job.in_page = false;
  std::remove(job.output.c_str());
  AppendSpoolLog("AbortDoc");
  return 1;
}

QDWIN_API int SetAbortProc(HDC hdc, ABORTPROC /*proc*/) {
  // Nothing here waits on a spooler, so an abort procedure is never asked.
  return PrinterDC(hdc) ? 1 : SP_ERROR;
}

QDWIN_API HDC ResetDCW(HDC hdc, const DEVMODEW* devmode) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !dc->job || !devmode || dc->job->in_page) return nullptr;
  // The new settings replace the fields they name; the rest stay as they were.
  DEVMODEW merged = PrinterDevMode(dc->job->printer, &dc->job->devmode);
  merged = [&] {
    DEVMODEW base = merged;
    DEVMODEW next = PrinterDevMode(dc->job->printer, devmode);
    const DWORD f = devmode->dmFields;
    if (f & DM_ORIENTATION) base.dmOrientation = next.dmOrientation;
    if (f & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH)) {
      base.dmPaperSize = next.dmPaperSize;
      base.dmPaperLength = next.dmPaperLength;
      base.dmPaperWidth = next.dmPaperWidth;
      std::copy(std::begin(next.dmFormName), std::end(next.dmFormName), std::begin(base.dmFormName));
    }
    if (f & DM_COPIES) base.dmCopies = next.dmCopies;
    if (f & DM_COLLATE) base.dmCollate = next.dmCollate;
    if (f & DM_DUPLEX) base.dmDuplex = next.dmDuplex;
    if (f & DM_COLOR) base.dmColor = next.dmColor;
    if (f & DM_SCALE) base.dmScale = next.dmScale;
    return base;
  }();
  dc->job->devmode = merged;
  ApplyPageGeometry(*dc);
  AppendSpoolLog("ResetDC orientation=" + std::to_string(merged.dmOrientation));
  return hdc;
}

QDWIN_API int QdTestGetLastPrintFile(char* buffer, int capacity) {
  LastJob& last = Last();
  std::lock_guard<std::mutex> lock(last.mutex);
  const int length = static_cast<int>(last.file.size());
  if (buffer && capacity > 0) {
    const int n = std::min(length, capacity - 1);
    std::memcpy(buffer, last.file.data(), size_t(n));
    buffer[n] = 0;
  }
  return length;
}
