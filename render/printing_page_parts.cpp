// Page frame, headers and footers of a printed page (see printing_page_parts.h).
#include "render/printing_page_parts.h"

#include <initializer_list>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "objects/object_painting.h"
#include "qdwin/gdi.h"
#include "render/printing.h"

namespace qd {
namespace {

constexpr int16_t kFrameNotOnFirstPage = 0x10;
constexpr int16_t kFrameOnlyOnFirstPage = 0x8;

void FillBar(HDC dc, const RECT& bar, uint32_t colour) {
  if (bar.right <= bar.left || bar.bottom <= bar.top) return;
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colour & 0xFFFFFF));
  FillRect(dc, &bar, brush);
  DeleteObject(brush);
}

// The child's zoom and scroll position for the duration of one print.
class ChildViewScope {
 public:
  ChildViewScope(CEditorInstance* child, uint16_t zoom)
      : child_(child), zoom_(child->zoom), scroll_y_(child->scroll_y), requests_(child->layout_request_bits) {
    child_->zoom = zoom;
    child_->scroll_y = 0;
  }
  ~ChildViewScope() {
    child_->zoom = zoom_;
    child_->scroll_y = scroll_y_;
    child_->layout_request_bits = requests_;
  }
  ChildViewScope(const ChildViewScope&) = delete;
  ChildViewScope& operator=(const ChildViewScope&) = delete;

 private:
  CEditorInstance* child_;
  uint16_t zoom_;
  int32_t scroll_y_;
  uint32_t requests_;
};

}  // namespace

bool PrintedPageFrameShown(const SectionGeometry& g) {
  if (g.page_in_section <= 1) return (g.border_flags & kFrameNotOnFirstPage) == 0;
  return (g.border_flags & kFrameOnlyOnFirstPage) == 0;
}

void PaintPrintedPageFrame(HDC dc, const CEditorInstance* instance, const SectionGeometry& g) {
  if (!PrintedPageFrameShown(g)) return;
  RECT f{};
  int32_t w[4] = {};
  SectionGeometryToDevice(instance, g, dc, false, &f, w);
  if (w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 0) return;
  FillBar(dc, RECT{f.left, f.top, f.left + w[0], f.bottom}, g.border_colors[0]);
  FillBar(dc, RECT{f.left, f.top, f.right, f.top + w[1]}, g.border_colors[1]);
  FillBar(dc, RECT{f.right - w[2], f.top, f.right, f.bottom}, g.border_colors[2]);
  FillBar(dc, RECT{f.left, f.bottom - w[3], f.right, f.bottom}, g.border_colors[3]);
}

ErrorCode PrintHeaderFooter(HWND /*window*/, HDC dc, CEditorInstance* instance, const SectionGeometry& g, HWND child,
                            int32_t top, int32_t bottom, const QDPAGERENDERREQUEST* request) {
  if (child == nullptr || top < 0 || bottom <= top) return kOk;
  LockedInstance locked(child);
  if (!locked) return QDERR_PRINT_HEADER_FOOTER;
  CEditorInstance* inner = locked.get();
  const int saved = SaveDC(dc);
  POINT corner{g.text_left - g.page_left, top - g.page_top};
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  LPtoDP(dc, &corner, 1);
  SetViewportOrgEx(dc, origin.x + corner.x, origin.y + corner.y, nullptr);
  {
    ChildViewScope view(inner, instance->zoom);
    // Page-number fields are written here once fields exist.
    if ((request->flags & QDPAGE_COLOUR) != 0) inner->layout_request_bits |= kRequestPrintInColour;
    const RECT area{0, 0, g.text_right - g.text_left, bottom - top};
    if (inner->object_count != 0) PaintObjectsInRect(child, inner, dc, area, true);
    (void)ReformatAndDisplay(child, dc, &area, inner, kReformatPrintBand);
    if (inner->object_count != 0) PaintObjectsInRect(child, inner, dc, area, false);
  }
  RestoreDC(dc, saved);
  return kOk;
}

void PaintHeaderFooterObjects(HWND /*window*/, HDC dc, CEditorInstance* /*instance*/, const SectionGeometry& g,
                              const RECT& band) {
  for (HWND child : {g.header_window, g.footer_window}) {
    if (child == nullptr) continue;
    LockedInstance locked(child);
    if (!locked || locked->object_count == 0) continue;
    PaintObjectsInRect(child, locked.get(), dc, band, true);
  }
}

}  // namespace qd
