// The print loop of QDM_PRINT: page layout, the job's settings (from the request or the
// dialog), the job on the spooler, per-page orientation through ResetDCW, and the plan of
// pages, copies and blank pages.
//
// What stays true: the first failure ends the job at once, with a single AbortDoc, and is
// the error returned; no spooler call follows it. The host's DEVMODE is read and given back
// unchanged; one the loop allocated is freed, and so is the DC it made.
#include <cstring>

#include "core/editor_instance.h"
#include "layout/formatting_device.h"
#include "layout/line_entry.h"
#include "layout/pages.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "render/printing.h"
#include "render/printing_dialog.h"
#include "render/printing_plan.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr DWORD kPaperFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;

// Filled by SettingsFromRequest or SettingsFromDialog, then used by RunJob. PrintDocument deletes
// the DC in both cases, but frees the DEVMODE only when owns_devmode is set, since otherwise it
// belongs to the host or to the window's instance.
struct PrintJobSettings {
  PrintPlan plan{};
  DWORD flags = 0;
  HGLOBAL devmode = nullptr;
  bool owns_devmode = false;
  HDC dc = nullptr;
  bool print = true;  // false: the dialog was cancelled
};

HGLOBAL NewZeroDevMode() {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEW));
  auto* dm = handle != nullptr ? static_cast<DEVMODEW*>(GlobalLock(handle)) : nullptr;
  if (dm != nullptr) {
    dm->dmSpecVersion = 0x401;
    dm->dmSize = sizeof(DEVMODEW);
    GlobalUnlock(handle);
  }
  return handle;
}

ErrorCode SettingsFromRequest(const QDPRINTREQUEST* request, PrintJobSettings* job) {
  // Zero or negative copies count as one.
  job->plan.copies = request->copies > 0 ? static_cast<uint32_t>(request->copies) : 1;
  job->plan.ranges[0] = PageRange{static_cast<uint32_t>(request->first_page), static_cast<uint32_t>(request->last_page)};
  if (request->collate != 0) job->flags |= kPrintCollate;
  job->devmode = request->devmode;
  if (job->devmode == nullptr) {
    job->devmode = NewZeroDevMode();
    // Set before the device is opened, so PrintDocument frees the block even if that fails.
    job->owns_devmode = true;
  }
  job->dc = CreateDeviceFromString(request->device, 0);
  return job->dc != nullptr ? kOk : QDERR_PRINT_NO_DEVICE;
}

ErrorCode SettingsFromDialog(HWND window, CEditorInstance* instance, const QDPRINTREQUEST* request, int32_t pages,
                             PrintJobSettings* job) {
  if (request->keep_settings == 0) {
    if (instance->printer_devmode != nullptr) GlobalFree(instance->printer_devmode);
    if (instance->printer_devnames != nullptr) GlobalFree(instance->printer_devnames);
    // Cleared at once, so a failing dialog leaves no freed handles in the instance.
    instance->printer_devmode = instance->printer_devnames = nullptr;
  }
  PrintDialogState state{};
  state.owner = window;
  state.devmode = instance->printer_devmode;
  state.devnames = instance->printer_devnames;
  state.flags = kPrintDialogFlags;
  state.min_page = 1;
  state.max_page = static_cast<uint32_t>(pages);
  const HRESULT hr = RunPrintDialog(&state);
  if (hr < 0) return QDERR_PRINT_DIALOG;
  // Stored before the action is looked at: RunPrintDialog has already freed the old DEVMODE, so
  // after a cancel the instance must hold the new one too.
  instance->printer_devmode = state.devmode;
  instance->printer_devnames = state.devnames;
  if (state.action != kPrintResultPrint) {
    if (state.dc != nullptr) DeleteDC(state.dc);
    // Cancelling is no error; this makes PrintDocument skip the job.
    job->print = false;
    return kOk;
  }
  job->plan.copies = state.copies;
  std::memcpy(job->plan.ranges, state.ranges, sizeof(job->plan.ranges));
  job->flags = state.result_flags;
  // The instance keeps this handle for the next dialog, so owns_devmode stays false; freeing it
  // would leave the instance with a dead handle.
  job->devmode = state.devmode;
  job->dc = state.dc;
  return kOk;
}

uint32_t CaretPage(const CEditorInstance* instance) {
  const CTextBlock* block = instance->caret.block;
  const int32_t line = instance->caret.line;
  // Lines count from 1. No block, a line outside it or a page of 0 all fall back to page 1.
  if (block == nullptr || line < 1 || line > block->line_count) return 1;
  const uint16_t page = block->Line(static_cast<uint32_t>(line)).page;
  return page != 0 ? page : 1;
}

// Copies, collation and duplex as the DEVMODE states them.
void ApplyDevModeCopies(HGLOBAL handle, PrintJobSettings* job) {
  // The DEVMODE can turn collation on but not off. Its copies replace the plan's when marked valid
  // and above 0, so 3 requested with dmCopies 2 gives 2.
  job->plan.collate = (job->flags & kPrintCollate) != 0;
  auto* dm = handle != nullptr ? static_cast<DEVMODEW*>(GlobalLock(handle)) : nullptr;
  if (dm == nullptr) return;
  if ((dm->dmFields & DM_COPIES) != 0 && dm->dmCopies > 0) job->plan.copies = static_cast<uint32_t>(dm->dmCopies);
  if ((dm->dmFields & DM_COLLATE) != 0 && dm->dmCollate == 1) job->plan.collate = true;
  // A dmDuplex of 1 means single-sided.
  job->plan.duplex = (dm->dmFields & DM_DUPLEX) != 0 && dm->dmDuplex != 1;
  GlobalUnlock(handle);
}

// The page's orientation into the device; the DEVMODE keeps its own values.
void ResetDeviceForPage(CEditorInstance* instance, PrintJobSettings* job, uint32_t page) {
  auto* dm = job->devmode != nullptr ? static_cast<DEVMODEW*>(GlobalLock(job->devmode)) : nullptr;
  if (dm == nullptr) return;
  const DWORD fields = dm->dmFields;
  const SHORT orientation = dm->dmOrientation;
  ErrorCode ignored = kOk;
  // The error is dropped because PrintOnePage checks the page number itself.
  const bool landscape = (GetPageAttributes(instance, static_cast<int32_t>(page), &ignored) & kLandscapePage) != 0;
  // The copies bit is masked out, because the loop repeats pages itself and the device would
  // multiply them.
  dm->dmFields = (fields & kPaperFields) | DM_ORIENTATION;
  dm->dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  // ResetDCW is not allowed between StartPage and EndPage, so this runs before PrintOnePage. On
  // failure the old DC and its orientation stay.
  if (HDC reset = ResetDCW(job->dc, dm); reset != nullptr) job->dc = reset;
  dm->dmOrientation = orientation;
  dm->dmFields = fields;
  GlobalUnlock(job->devmode);
}

ErrorCode PrintOnePage(HWND window, CEditorInstance* instance, HDC dc, uint32_t page, int32_t pages,
                       const QDPRINTREQUEST* request) {
  if (StartPage(dc) <= 0) return QDERR_PRINT_PAGE_START;
  // An error from here on leaves the page open; AbortDoc in RunJob then drops the whole job.
  if (page == 0 || page > static_cast<uint32_t>(pages)) return QDERR_PRINT_PAGE_RANGE;
  QDPAGERENDERREQUEST render{};
  render.size = sizeof(render);
  render.page = static_cast<WORD>(page);
  render.zoom = request->zoom;
  render.flags = request->flags;
  if (RenderPrintPage(dc, window, &render, instance) != 1) return QDERR_PRINT_RENDER;
  if (EndPage(dc) < 0) return QDERR_PRINT_PAGE_END;
  return kOk;
}

ErrorCode PrintBlankPage(HDC dc) {
  if (StartPage(dc) <= 0) return QDERR_PRINT_PAGE_START;
  if (EndPage(dc) < 0) return QDERR_PRINT_PAGE_END;
  return kOk;
}

ErrorCode RunJob(HWND window, CEditorInstance* instance, const QDPRINTREQUEST* request, int32_t pages,
                 PrintJobSettings* job) {
  DOCINFOW info{};
  info.cbSize = sizeof(DOCINFOW);
  info.lpszDocName = request->document_name;
  // No job has started if this fails, so there is nothing to abort.
  if (StartDocW(job->dc, &info) <= 0) return QDERR_PRINT_START_DOC;
  if ((job->flags & kPrintCurrentPage) != 0) {
    // The caret's page replaces the ranges: a caret on page 5 gives the single range 5 to 5.
    std::memset(job->plan.ranges, 0, sizeof(job->plan.ranges));
    const uint32_t page = CaretPage(instance);
    job->plan.ranges[0] = PageRange{page, page};
  }
  // Must come before the walk, which is handed the plan these values go into.
  ApplyDevModeCopies(job->devmode, job);
  ErrorCode rc = kOk;
  // Page 0 stands for a blank page. Returning false ends the walk at the first error.
  WalkPrintPlan(job->plan, [&](uint32_t page, uint32_t prints) {
    if (page == 0) {
      rc = PrintBlankPage(job->dc);
      return rc == kOk;
    }
    ResetDeviceForPage(instance, job, page);
    // The orientation is set once for all prints of the page. The DC is taken from the job because
    // ResetDeviceForPage may have replaced it.
    for (uint32_t i = 0; i < prints && rc == kOk; ++i) rc = PrintOnePage(window, instance, job->dc, page, pages, request);
    return rc == kOk;
  });
  if (rc != kOk) {
    AbortDoc(job->dc);
    return rc;
  }
  return EndDoc(job->dc) > 0 ? kOk : QDERR_PRINT_PAGE_END;
}

}  // namespace

ErrorCode PrintDocument(HWND window, CEditorInstance* instance, const QDPRINTREQUEST* request) {
  QDPAGELAYOUTSTATE state{};
  state.size = sizeof(state);
  ErrorCode rc = BeginPageLayout(window, instance, &state);
  if (rc != kOk) return rc;
  const int32_t pages = GetPageCount(instance);
  PrintJobSettings job;
  rc = request->show_dialog != 0 ? SettingsFromDialog(window, instance, request, pages, &job)
                                 : SettingsFromRequest(request, &job);
  if (rc == kOk && job.print) rc = RunJob(window, instance, request, pages, &job);
  // Reached after a cancel or an error too, so the layout switch is undone; its own error counts
  // when nothing failed before.
  const ErrorCode end = EndPageLayout(window, instance, &state);
  if (rc == kOk) rc = end;
  if (job.owns_devmode && job.devmode != nullptr) GlobalFree(job.devmode);
  if (job.dc != nullptr) DeleteDC(job.dc);
  return rc;
}

}  // namespace qd
