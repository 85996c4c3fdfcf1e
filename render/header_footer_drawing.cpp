// A header or footer window's content drawn into another window's DC or an export target.
#include "render/header_footer_drawing.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "layout/document_extent.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "objects/object_painting.h"
#include "qd34.h"
#include "render/export_records.h"
#include "render/header_footer_page_numbers.h"
#include "render/view_state_scope.h"

namespace qd {
namespace {

// Boundaries, desk and background belong to the page, not to the child's text.
constexpr uint32_t kChildExportFlags = kExportOutlines | kExportStructure | 0x200;

}  // namespace

void PreparePageNumberFields(const CEditorInstance* instance, HWND child, int32_t page) {
  if (child == nullptr) return;
  (void)PrepareHeaderFooterForPage(instance, child, page);
}

void RestorePageNumberFields(const CEditorInstance* instance, HWND child) {
  if (child == nullptr || child != instance->active_header_footer) return;
  (void)PrepareHeaderFooterForPage(instance, child, static_cast<int32_t>(instance->active_header_footer_page));
}

ErrorCode DrawHeaderFooterToDc(HWND child, HDC dc, uint16_t zoom, const RECT& band, uint32_t extra_requests) {
  if (child == nullptr || band.bottom <= band.top) return kOk;
  LockedInstance locked(child);
  if (!locked) return QDERR_PRINT_HEADER_FOOTER;
  CEditorInstance* inner = locked.get();
  const ViewStateScope scope(inner);
  inner->scroll_x = 0;
  inner->scroll_y = 0;
  inner->zoom = zoom;
  inner->layout_request_bits |= extra_requests;
  // The screen's variant paints objects as a view does; printing as a page.
  const bool on_screen = (extra_requests & kRequestScreenMarks) != 0;
  const ObjectPage page{dc, kDrawPrinter, nullptr, 0, 0, POINT{}};
  if (inner->object_count != 0) {
    if (on_screen) {
      PaintObjectCopiesInRect(child, inner, dc, band, true);
    } else {
      PaintObjectsInZOrder(child, inner, page, band, true);
    }
  }
  (void)ReformatAndDisplay(child, dc, &band, inner, kReformatPrintBand);
  if (inner->object_count != 0) {
    if (on_screen) {
      PaintObjectCopiesInRect(child, inner, dc, band, false);
    } else {
      PaintObjectsInZOrder(child, inner, page, band, false);
    }
  }
  return kOk;
}

ErrorCode DrawHeaderFooterOnScreen(HWND child, HDC dc, uint16_t zoom, int32_t width) {
  if (child == nullptr || width <= 0) return kOk;
  int32_t height = 0;
  {
    LockedInstance locked(child);
    if (!locked) return QDERR_PRINT_HEADER_FOOTER;
    height = GetTextEndY(locked.get());
  }
  // The printed band keeps only lines that fit it; the area's clip cuts the screen's instead,
  // so the band holds the whole text.
  const RECT band{0, 0, width, std::max<int32_t>(height, 1)};
  return DrawHeaderFooterToDc(child, dc, zoom, band, kRequestScreenMarks | kRequestPrintInColour);
}

ErrorCode DrawHeaderFooterToExport(HWND child, HDC context, const OutputDevice& device, const RECT& band,
                                   ExportImageOptions* options, uint32_t export_flags, uint32_t target) {
  if (child == nullptr || band.bottom <= band.top) return kOk;
  LockedInstance locked(child);
  if (!locked) return QDERR_PRINT_HEADER_FOOTER;
  CEditorInstance* inner = locked.get();
  const ViewStateScope scope(inner);
  inner->scroll_x = 0;
  inner->scroll_y = 0;
  OutputDevice own = device;
  inner->output_device = &own;
  PageExportRecord record{&band, 0, 0, 0, 0, options, export_flags & kChildExportFlags};
  (void)ReformatAndDisplay(child, context, &record, inner,
                           target == kDrawSvg ? kReformatPageSvg : kReformatPageMetafile);
  return kOk;
}

}  // namespace qd
