// Printing and drawing into a host's device context: the switch into page layout that every
// page operation needs, the print loop, the rendering of one page, and QDM_DRAWTODC.
//
// What stays true: every function here gives the window back its zoom, scroll positions,
// view mode and style bits as it found them, and leaves the DC's state as it found it.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "format/section_geometry.h"
#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr int kPrintZoomMin = 10;
constexpr int kPrintZoomMax = 400;
constexpr uint32_t kLandscapePage = 0x40000000;
constexpr int kMaxPageRanges = 10;

// 10 or less gives 10, 400 or more 400.
int ClampPrintZoom(int zoom);
// Millimetres to twips (limited to 0x7FFFFFFF) and twips to millimetres, integer arithmetic.
int32_t MillimetresToTwips(int32_t millimetres);
int32_t TwipsToMillimetres(int32_t twips);

[[nodiscard]] ErrorCode BeginPageLayout(HWND window, CEditorInstance* instance, QDPAGELAYOUTSTATE* state);
[[nodiscard]] ErrorCode EndPageLayout(HWND window, CEditorInstance* instance, const QDPAGELAYOUTSTATE* state);

// QDM_PRINT: the first error of the job, 0 when it printed (or the dialog was cancelled).
[[nodiscard]] ErrorCode PrintDocument(HWND window, CEditorInstance* instance, const QDPRINTREQUEST* request);

// One page of the page layout into the DC: 1 rendered, 0 when the page has no lines or no
// geometry. The caller has checked the page number and entered page layout.
int RenderPrintPage(HDC dc, HWND window, const QDPAGERENDERREQUEST* request, CEditorInstance* instance);

// Background and window frame over `rect` (twips), then the objects behind the text.
void PaintPageUnderlay(HWND window, HDC dc, const RECT& rect, CEditorInstance* instance, uint32_t flags,
                       int transparency, const SectionGeometry* geometry);
// The text body in the rectangle (reason 4), then the objects in front of it over `band`;
// the document y at which the band stopped.
int32_t PaintPrintBand(HWND window, HDC dc, const RECT& text, CEditorInstance* instance, uint32_t flags,
                       const RECT& band);

// QDM_DRAWTODC: 0x10000 | the reached document y in millimetres (low 16 bits); 0 refused.
LRESULT DrawToDC(HDC dc, HWND window, const QDDRAWREQUEST* request, CEditorInstance* instance);
// The view modes that cannot draw into a foreign DC (0x4000 with 0x2, or 0x8000 with 0x1).
bool IsDrawToDcRefused(const CEditorInstance* instance);

// QDM_GETPRINTERDC: a new DC for the formatting device's printer; null for the display.
HDC CreatePrinterDC(const CEditorInstance* instance);

}  // namespace qd
