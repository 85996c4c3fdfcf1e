// The printing messages: QDM_PRINT, QDM_PRINTPAGE, the page queries inside their own page
// layout, the printer DC pair and QDM_DRAWTODC. Each ends by reporting its error code.
#include "core/errors.h"
#include "core/message_families.h"
#include "layout/pages.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "render/page_export.h"
#include "render/printing.h"

namespace qd {
namespace {

// Runs f between BeginPageLayout and EndPageLayout; f's error wins over the end's.
template <typename F>
ErrorCode InPageLayout(HWND window, CEditorInstance* instance, F&& f) {
  QDPAGELAYOUTSTATE state{};
  state.size = sizeof(state);
  ErrorCode rc = BeginPageLayout(window, instance, &state);
  // When the switch fails, f does not run and there is nothing to end.
  if (rc != kOk) return rc;
  rc = f();
  // Runs even after f failed, so the window gets its former layout back.
  const ErrorCode end = EndPageLayout(window, instance, &state);
  return rc != kOk ? rc : end;
}

// OBJ_METADC is the old Windows metafile; an enhanced metafile DC has another type and passes.
bool IsOldMetafileDC(HDC dc) { return dc != nullptr && GetObjectType(dc) == OBJ_METADC; }

LRESULT PrintPage(HWND window, CEditorInstance* instance, HDC dc, const QDPAGERENDERREQUEST* request,
                  ErrorCode* error) {
  // A null argument gives 0 while the error stays kOk.
  if (dc == nullptr || request == nullptr) return 0;
  if (IsOldMetafileDC(dc)) {
    *error = QDERR_OLD_METAFILE_DC;
    return 0;
  }
  LRESULT result = 0;
  *error = InPageLayout(window, instance, [&]() -> ErrorCode {
    // Counted inside the page layout, so the check and the rendering see the same pages. Pages
    // start at 1: of 3 pages, 0 and 4 are refused.
    const int32_t pages = GetPageCount(instance);
    if (request->page == 0 || request->page > pages) return QDERR_PRINT_PAGE_RANGE;
    result = RenderPrintPage(dc, window, request, instance);
    // RenderPrintPage gives 0 for a page without lines or geometry, which counts as an error here.
    return result == 1 ? kOk : QDERR_PRINT_RENDER;
  });
  // A failing EndPageLayout also turns a rendered page into 0.
  return *error == kOk ? result : 0;
}

LRESULT PageCount(HWND window, CEditorInstance* instance, ErrorCode* error) {
  // Kept outside the lambda, so the count is returned even if ending the layout fails; a failed
  // begin leaves 0.
  int32_t pages = 0;
  *error = InPageLayout(window, instance, [&]() -> ErrorCode {
    pages = GetPageCount(instance);
    return kOk;
  });
  return pages;
}

LRESULT PageAttributes(HWND window, CEditorInstance* instance, WPARAM page, ErrorCode* error) {
  uint32_t attributes = 0;
  *error = InPageLayout(window, instance, [&]() -> ErrorCode {
    ErrorCode rc = kOk;
    attributes = GetPageAttributes(instance, static_cast<int32_t>(page), &rc);
    return rc;
  });
  return attributes;
}

LRESULT Print(HWND window, CEditorInstance* instance, const QDPRINTREQUEST* request, ErrorCode* error) {
  if (request == nullptr) return 0;
  *error = PrintDocument(window, instance, request);
  return *error == kOk ? 1 : 0;
}

LRESULT DrawTo(HWND window, CEditorInstance* instance, HDC dc, const QDDRAWREQUEST* request, ErrorCode* error) {
  if (dc == nullptr) return 0;
  // The view mode is tested first, so in a refused mode an old metafile DC reports the view mode
  // error.
  if (IsDrawToDcRefused(instance)) {
    *error = QDERR_DRAWTODC_VIEW_MODE;
    return 0;
  }
  if (IsOldMetafileDC(dc)) {
    *error = QDERR_OLD_METAFILE_DC;
    return 0;
  }
  // A null request is allowed: DrawToDC then uses the window's own place.
  return DrawToDC(dc, window, request, instance);
}

LRESULT Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                 ErrorCode* error) {
  // Read as a DC by three of the messages; QDM_GETPAGEATTRIBUTES takes the same wparam as a page
  // number.
  auto* dc = reinterpret_cast<HDC>(wparam);
  switch (message) {
    case QDM_PRINTPAGE:
      return PrintPage(window, instance, dc, reinterpret_cast<const QDPAGERENDERREQUEST*>(lparam), error);
    case QDM_GETPAGECOUNT: return PageCount(window, instance, error);
    // The host owns this DC until it hands it back with QDM_DELETEPRINTERDC.
    case QDM_GETPRINTERDC: return reinterpret_cast<LRESULT>(CreatePrinterDC(instance));
    case QDM_DELETEPRINTERDC:
      if (dc != nullptr) DeleteDC(dc);
      return 0;
    case QDM_GETPAGEATTRIBUTES: return PageAttributes(window, instance, wparam, error);
    // The host keeps the state between this message and QDM_ENDPAGELAYOUT, which needs it to undo
    // the switch.
    case QDM_BEGINPAGELAYOUT:
      if (lparam == 0) return 0;
      *error = BeginPageLayout(window, instance, reinterpret_cast<QDPAGELAYOUTSTATE*>(lparam));
      return *error == kOk ? 1 : 0;
    case QDM_ENDPAGELAYOUT:
      if (lparam == 0) return 0;
      *error = EndPageLayout(window, instance, reinterpret_cast<const QDPAGELAYOUTSTATE*>(lparam));
      return *error == kOk ? 1 : 0;
    case QDM_PRINT: return Print(window, instance, reinterpret_cast<const QDPRINTREQUEST*>(lparam), error);
    case QDM_DRAWTODC:
      return DrawTo(window, instance, dc, reinterpret_cast<const QDDRAWREQUEST*>(lparam), error);
    case QDM_GETPAGEMETAFILE:
      // No error pointer is passed, so HandlePrintMessage reports kOk for this message.
      return GetPageMetafileMessage(window, instance, wparam, lparam);
    default:
      return 0;
  }
}

}  // namespace

LRESULT HandlePrintMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  ErrorCode error = kOk;
  const LRESULT result = Dispatch(window, message, wparam, lparam, instance, &error);
  ReportError(window, error);
  return result;
}

}  // namespace qd
