// The four exporters, the page composition they share and the message bodies.
#include "render/page_export.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "format/section_geometry.h"
#include "layout/formatting_ic_cache.h"
#include "layout/layout_requests.h"
#include "layout/output_device.h"
#include "layout/pages.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_frame_painting.h"
#include "objects/object_painting.h"
#include "qdsvggen.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/control_background.h"
#include "render/draw_clipping.h"
#include "render/draw_fills.h"
#include "render/footnote_area_drawing.h"
#include "render/header_footer_drawing.h"
#include "render/page_view_painting.h"
#include "render/popup_editor_frame.h"
#include "render/view_state_scope.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Stands for a colour that is not set: background and desk fills are skipped when they meet it.
constexpr COLORREF kNone = 0x60000000;
constexpr ErrorCode kErrorMetafileFlags = 0xA246;
// Option bits that both metafile messages turn down with kErrorMetafileFlags before anything is
// rendered.
constexpr WPARAM kRefusedMetafileBits = 0x20 | 0x40;
// Height in twips of the desk strip between pages, above and below a page.
constexpr int32_t kDeskBand = 567;
// In twips, which is one pixel at 96 dpi.
constexpr int32_t kOutlineWidth = 15;
constexpr uint32_t kHeaderFooterBoundaryOption = 0x800;
// Twips below a page's bottom that the view area must reach before the page walk goes on to the
// next page.
constexpr int32_t kGapBelowPage = 283;

bool InPageView(const CEditorInstance* instance) { return (instance->view_mode & kViewPage) != 0; }


// Numerators and denominators of 1 leave coordinates unscaled, so one output unit is one twip. The
// layout resolution comes from the formatting IC, the target resolution from the caller; callers
// whose vertical resolution differs set target_resolution_y afterwards.
OutputDevice TwipsDevice(HDC ic, uint32_t target_dpi) {
  OutputDevice device{};
  device.marker = kOutputDeviceMarker;
  device.numerator_x = device.numerator_y = device.denominator_x = device.denominator_y = 1;
  device.layout_resolution_x = static_cast<uint32_t>(GetDeviceCaps(ic, LOGPIXELSX));
  device.layout_resolution_y = static_cast<uint32_t>(GetDeviceCaps(ic, LOGPIXELSY));
  device.target_resolution_x = device.target_resolution_y = target_dpi;
  return device;
}

// The page to export: its rectangle in twips, its first line and its geometry (page view).
struct ExportPage {
  // Relative to the page, so it starts at (0, 0); outside page view it spans the whole document.
  RECT rect{};
  int32_t first_line = 1;
  // Document y of the page's top edge, which links rect to document coordinates; stays 0 outside
  // page view.
  int32_t top = 0;
  SectionGeometry geometry{};
  bool page_view = false;
};

// 1 found, 0 no such page (no error), -1 geometry error.
int FindExportPage(const CEditorInstance* instance, int32_t page, ExportPage* out, ErrorCode* error) {
  out->page_view = InPageView(instance);
  // Outside page view the whole document is one page, page 0 included; a negative number
  // names no page anywhere.
  if (page > GetPageCount(instance) || page < 0 || (page == 0 && out->page_view)) return 0;
  if (!out->page_view) {
    // At least 1 by 1, so an empty document still gives a rectangle with an area.
    out->rect = RECT{0, 0, std::max(instance->document_width, 1), std::max(instance->document_height, 1)};
    return 1;
  }
  int32_t line = 0;
  CTextBlock* block = FindPageFirstLine(instance, page, &line);
  if (!block || line < 1) return 0;
  // The geometry is asked for at the page's first character. Line numbers are 1-based, hence the
  // index line - 1.
  const ErrorCode rc = GetSectionGeometry(instance, block, block->lines[line - 1].first_char, 0,
                                          kGeometryHorizontal | kGeometryVertical | kGeometryColumnFromLine, line, 0,
                                          &out->geometry);
  if (rc != kOk) {
    *error = rc;
    // The callers treat 0 and -1 alike and return null; the difference is that here *error tells
    // why.
    return -1;
  }
  const SectionGeometry& g = out->geometry;
  // A page from 17000 to 33838 in the document gets a rect from 0 to 16838 and a top of 17000. The
  // geometry keeps document coordinates, so later code subtracts page_top from its values.
  out->rect = RECT{0, 0, g.page_right - g.page_left, g.page_bottom - g.page_top};
  out->top = g.page_top;
  out->first_line = GetDocLineNumber(instance, block, line);
  return 1;
}

// The desk strips and black outline around P where the area reaches beyond it.
void PaintDesk(OutputContext out, const OutputDevice* device, const CEditorInstance* instance, const RECT& area,
               const RECT& page, bool first, bool last, uint32_t target) {
  const COLORREF desk = GetPageViewColour(instance, 0);
  if (desk != kNone) {
    if (area.top < page.top) {
      // With page.top 0 and area.top -200 the first page's strip begins at -567, or at area.top
      // where that lies higher. A later page's strip begins at -552.
      const int32_t top = first ? std::min(area.top, page.top - kDeskBand) : page.top - kDeskBand + kOutlineWidth;
      Draw_FillRect(out, device, desk, RECT{area.left, top, area.right, page.top}, target);
    }
    if (area.left < page.left) Draw_FillRect(out, device, desk, RECT{area.left, page.top, page.left, page.bottom}, target);
    if (area.right > page.right) {
      Draw_FillRect(out, device, desk, RECT{page.right, page.top, area.right, page.bottom}, target);
    }
    if (area.bottom > page.bottom) {
      // Under the last page the desk runs to the end of the area; under an earlier one it stops
      // after one band, because another page follows.
      const int32_t bottom = last ? area.bottom : page.bottom + kDeskBand;
      Draw_FillRect(out, device, desk, RECT{area.left, page.bottom, area.right, bottom}, target);
    }
  }
  // Top, left, right, bottom, in the same order as `beyond`. The top and bottom bars include the
  // corners and the side bars fit between them, so no corner is left open.
  const RECT bars[4] = {
      {page.left - kOutlineWidth, page.top - kOutlineWidth, page.right + kOutlineWidth, page.top},
      {page.left - kOutlineWidth, page.top, page.left, page.bottom},
      {page.right, page.top, page.right + kOutlineWidth, page.bottom},
      {page.left - kOutlineWidth, page.bottom, page.right + kOutlineWidth, page.bottom + kOutlineWidth},
  };
  const bool beyond[4] = {area.top < page.top, area.left < page.left, area.right > page.right,
                          area.bottom > page.bottom};
  // An outline side is drawn just where the area passes that page edge; an area equal to the page
  // gets no outline.
  for (int i = 0; i < 4; ++i) {
    if (beyond[i]) Draw_FillRect(out, device, 0x000000, bars[i], target);
  }
}

// The origin that puts a page's (0, 0) on the target: the view's scroll positions less the
// page's top.
void SetPageOrigin(OutputDevice* device, const CEditorInstance* instance, const ExportPage& page) {
  // Origins are subtracted from coordinates when drawing. With scroll_y 5000 and a page top of
  // 17000 the origin is -12000, which puts the page's y 0 at 12000 on the target. With scroll_y
  // equal to the page's top it is 0.
  device->layout_origin_x = instance->scroll_x;
  device->layout_origin_y = instance->scroll_y - page.top;
}

// A header or footer window's content at its place on the page, with the page's numbers.
void PaintExportHeaderFooter(HDC context, const OutputDevice& page_device, CEditorInstance* instance,
                             const SectionGeometry& g, HWND child, int32_t top, int32_t bottom,
                             ExportImageOptions* options, uint32_t flags, uint32_t target) {
  // No window, a negative top or a band without height means there is nothing to paint on this
  // page.
  if (child == nullptr || top < 0 || bottom <= top) return;
  // The child's page number fields carry this page's number from here to RestorePageNumberFields;
  // a return added between the two calls would leave them changed.
  PreparePageNumberFields(instance, child, g.page_number);
  // Works on a copy, so the caller's page origin is still valid for the footer and the footnotes.
  // Lowering the origin moves the content right and down: a text_left 1134 beyond page_left puts
  // the child's x 0 at 1134 on the page.
  OutputDevice device = page_device;
  device.layout_origin_x -= g.text_left - g.page_left;
  device.layout_origin_y -= top - g.page_top;
  const RECT band{0, 0, g.text_right - g.text_left, bottom - top};
  // Its positioned objects behind and in front of its text, as for any nested window.
  const OutputContext out =
      target == kDrawSvg ? OutputContext(reinterpret_cast<HSVGDOC>(context)) : OutputContext(context);
  PaintNestedWindowObjects(child, ObjectPage{out, target, options, flags, 0, POINT{}}, device, band);
  RestorePageNumberFields(instance, child);
}

// One page of an export in page coordinates: background, desk, page frame, headers and
// footers; the clip is left on the page.
void PaintExportPage(HDC context, OutputContext out, const OutputDevice* device, CEditorInstance* instance,
                     uint32_t flags, const RECT& area, const ExportPage& page, ExportImageOptions* options,
                     bool first, bool last, uint32_t target) {
  const RECT p = page.rect;
  (void)Draw_EndClip(out, target);
  if ((flags & kExportBackground) && instance->background_color != kNone) {
    Draw_FillRect(out, device, ControlBackgroundColour(instance), p, target);
  }
  // Desk and outline lie outside the page, so they must be painted before the clip to the page
  // begins below.
  if (flags & kExportDesk) PaintDesk(out, device, instance, area, p, first, last, target);
  (void)Draw_BeginClip(out, device, p.left, p.top, p.right, p.bottom, target);
  const SectionGeometry& g = page.geometry;
  // A shown frame whose four widths are all 0 is skipped; one non-zero side is enough to paint it.
  if (PageFrameShown(g) && (g.border_widths[0] || g.border_widths[1] || g.border_widths[2] || g.border_widths[3])) {
    RECT frame{};
    int32_t widths[4] = {};
    SectionGeometryToDevice(instance, g, nullptr, false, &frame, widths);
    PaintPageFrame(g, out, device, frame, widths, target);
  }
  if (flags & kExportHeadersFooters) {
    // The header's band ends where the body text begins, whereas the footer has a bottom of its
    // own.
    PaintExportHeaderFooter(context, *device, instance, g, g.header_window, g.header_top, g.text_top, options, flags,
                            target);
    PaintExportHeaderFooter(context, *device, instance, g, g.footer_window, g.footer_top, g.footer_bottom, options,
                            flags, target);
  }
  // Footnotes belong to the body: an export of headers and footers alone leaves them out.
  if (flags & kExportBody) PaintExportFootnoteArea(context, out, *device, instance, g, options, flags, target);
}

// The pages' text areas (text_only) or whole pages as one clip.
void ClipToPageAreas(OutputContext out, OutputDevice* device, const CEditorInstance* instance,
                     const std::vector<ExportPage>& pages, bool text_only, uint32_t target) {
  // SetPageOrigin overwrites the origin for every page in turn, so the device is saved here and
  // put back at the end. Callers can rely on their origin after the call.
  const OutputDevice kept = *device;
  bool first = true;
  for (const ExportPage& page : pages) {
    SetPageOrigin(device, instance, page);
    RECT clip = page.rect;
    // Only top and bottom shrink to the text area; the full page width stays. With page_top 17000
    // and text_top 18134 the clip begins at 1134.
    if (text_only) {
      clip.top = page.geometry.text_top - page.geometry.page_top;
      clip.bottom = page.geometry.text_bottom - page.geometry.page_top;
    }
    // The first page opens the clip and later ones are added to it, which makes the result their
    // union. An empty page list opens no clip.
    if (first) {
      (void)Draw_BeginClip(out, device, clip.left, clip.top, clip.right, clip.bottom, target);
    } else {
      (void)Draw_AddClipRect(out, device, clip.left, clip.top, clip.right, clip.bottom, target);
    }
    first = false;
  }
  *device = kept;
}

// All three are needed: the caller's flag, a header or footer being active in the editor, and the
// option bit of the instance.
bool BoundariesWanted(const CEditorInstance* instance, uint32_t flags) {
  return (flags & kExportBoundaries) && instance->active_header_footer != nullptr &&
         (instance->header_footer_options & kHeaderFooterBoundaryOption) != 0;
}

// The dashed boundary and label of every page's header and footer area.
void PaintExportBoundaries(OutputContext out, OutputDevice* device, CEditorInstance* instance,
                           const std::vector<ExportPage>& pages, uint32_t flags, uint32_t target) {
  const OutputDevice kept = *device;
  // Units per inch of the drawing: the target's resolution when it is made in window pixels,
  // otherwise 1440 because one unit is one twip.
  const int scale = (flags & kExportViewPixels) ? static_cast<int>(device->target_resolution_y) : 1440;
  for (const ExportPage& page : pages) {
    SetPageOrigin(device, instance, page);
    const SectionGeometry& g = page.geometry;
    const int32_t width = page.rect.right;
    if (g.header_kind >= 0) {
      PaintHeaderFooterBoundary(instance, out, device, RECT{0, 0, width, g.text_top - g.page_top}, g, 0, scale,
                                target);
    }
    // A footer needs a place as well as a kind, so a negative footer_top leaves its boundary out.
    if (g.footer_kind >= 0 && g.footer_top >= 0) {
      PaintHeaderFooterBoundary(instance, out, device,
                                RECT{0, g.footer_top - g.page_top, width, g.page_bottom - g.page_top}, g, 1, scale,
                                target);
    }
  }
  *device = kept;
}

void PaintExportBody(HWND window, HDC context, CEditorInstance* instance, const ExportPage& page,
                     ExportImageOptions* options, uint32_t flags, uint32_t target) {
  OutputContext out = context;
  // For SVG the HDC parameter carries the document handle. The wrapper just holds the pointer; it
  // is `target` that tells the drawing calls how to read it.
  if (target == kDrawSvg) out = OutputContext(reinterpret_cast<HSVGDOC>(context));
  OutputDevice* device = instance->output_device;
  const std::vector<ExportPage> pages{page};
  if (page.page_view) {
    // The page serves as its own area, so nothing reaches beyond it and no desk or outline
    // appears, even with kExportDesk set.
    PaintExportPage(context, out, device, instance, flags, page.rect, page, options, true, true, target);
    // Replaces the page clip, so objects and body text are cut at the text area's top and bottom.
    ClipToPageAreas(out, device, instance, pages, true, target);
  }
  if (flags & kExportBody) {
    const ObjectPage objects{out, target, options, flags, 0, POINT{}};
    // The two object passes enclose the text: this one lies under it, the one after
    // ReformatAndDisplay over it.
    PaintObjectsInZOrder(window, instance, objects, page.rect, true);
    PageExportRecord record{&page.rect, 0, 0, page.first_line, 0, options, flags};
    (void)ReformatAndDisplay(window, context, &record, instance,
                             target == kDrawSvg ? kReformatPageSvg : kReformatPageMetafile);
    PaintObjectsInZOrder(window, instance, objects, page.rect, false);
  }
  // Opened to the whole page again, because the boundaries painted later surround the header and
  // footer areas outside the text area.
  if (page.page_view) ClipToPageAreas(out, device, instance, pages, false, target);
}

// Kept apart from the body so that the metafile exporter can write its page end marker between the
// two.
void PaintExportTail(HDC context, uint32_t target, CEditorInstance* instance, const ExportPage& page,
                     uint32_t flags) {
  if (!page.page_view || !BoundariesWanted(instance, flags)) return;
  OutputContext out = context;
  if (target == kDrawSvg) out = OutputContext(reinterpret_cast<HSVGDOC>(context));
  PaintExportBoundaries(out, instance->output_device, instance, std::vector<ExportPage>{page}, flags, target);
}

// A GDI comment is stored in the metafile as data and draws nothing.
void WriteMarker(HDC dc, const void* record, UINT size) { (void)GdiComment(dc, size, static_cast<const BYTE*>(record)); }

// The SVG text in a fixed, zero-filled block with room for a terminating zero, so a host
// that reads it as a zero-terminated string stops inside the block.
HGLOBAL TakeSvgText(HSVGDOC document) {
  // Called twice: with no buffer it returns the length in characters, then it writes the text. For
  // 5 characters the block has 6 WCHARs, 12 bytes.
  const INT length = SVG_Close(document, nullptr, 0);
  if (length <= 0) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(length + 1) * sizeof(WCHAR));
  if (!block) return nullptr;
  // GMEM_FIXED memory is addressed by its handle, so it can be written to without GlobalLock. From
  // here on the block must be freed on failure or passed to the caller, who then owns it.
  if (SVG_Close(document, static_cast<WCHAR*>(block), length + 1) <= 0) {
    GlobalFree(block);
    return nullptr;
  }
  static_cast<WCHAR*>(block)[length] = 0;
  return block;
}

}  // namespace

HGLOBAL RenderPageAsSvg(HWND window, CEditorInstance* instance, int32_t page, ExportImageOptions* options,
                        uint32_t export_flags, ErrorCode* error) {
  *error = kOk;
  // Must come before the first change to the scroll position or output_device; nothing further
  // down puts them back.
  ViewStateScope scope(instance);
  ExportPage target{};
  // A page that does not exist gives null with *error still kOk, as does a failure to get the IC
  // or the document. Callers cannot take kOk as proof of a result.
  if (FindExportPage(instance, page, &target, error) <= 0) return nullptr;
  HDC ic = GetFormattingIC(instance);
  if (!ic) return nullptr;
  OutputDevice device = TwipsDevice(ic, 96);
  (void)ReleaseFormattingIC(ic);
  HSVGDOC document = SVG_Create(&target.rect);
  if (!document) return nullptr;
  // Scrolls the view to the page's top, which makes the page origin 0: for a top of 34000,
  // SetPageOrigin computes 34000 - 34000.
  instance->scroll_y = target.page_view ? target.top : 0;
  instance->scroll_x = 0;
  // Points at a local of this function, so it must not stay in the instance after the return.
  instance->output_device = &device;
  PaintExportBody(window, reinterpret_cast<HDC>(document), instance, target, options, export_flags, kDrawSvg);
  PaintExportTail(reinterpret_cast<HDC>(document), kDrawSvg, instance, target, export_flags);
  // The text has to be copied out before the document is deleted.
  HGLOBAL text = TakeSvgText(document);
  (void)SVG_Delete(document);
  return text;
}

HENHMETAFILE RenderPageAsMetafile(HWND window, CEditorInstance* instance, int32_t page, ExportImageOptions* options,
                                  uint32_t export_flags, ErrorCode* error) {
  *error = kOk;
  ViewStateScope scope(instance);
  ExportPage target{};
  if (FindExportPage(instance, page, &target, error) <= 0) return nullptr;
  HDC ic = GetFormattingIC(instance);
  if (!ic) return nullptr;
  // The frame is in hundredths of a millimetre and treats each twip as one device unit of the IC:
  // 12000 twips at 600 dpi give 12000 * 2540 / 600 = 50800.
  const RECT frame{0, 0, MulDiv(target.rect.right, 2540, GetDeviceCaps(ic, LOGPIXELSX)),
                   MulDiv(target.rect.bottom, 2540, GetDeviceCaps(ic, LOGPIXELSY))};
  OutputDevice device = TwipsDevice(ic, 96);
  HDC dc = CreateEnhMetaFileW(ic, nullptr, &frame, nullptr);
  if (!dc) {
    (void)ReleaseFormattingIC(ic);
    return nullptr;
  }
  // Written before any drawing, so a reader of the metafile meets the page size first.
  const ExportMarkerPageStart start{kExportMarkerTag, kMarkerPageStart, 0, 0, target.rect.right, target.rect.bottom};
  WriteMarker(dc, &start, sizeof start);
  instance->scroll_y = target.page_view ? target.top : 0;
  instance->scroll_x = 0;
  instance->output_device = &device;
  PaintExportBody(window, dc, instance, target, options, export_flags, kDrawMetafile);
  // Comes before the tail, so the header and footer boundaries lie behind the page's end marker.
  const ExportMarkerHeader end{kExportMarkerTag, kMarkerPageEnd};
  WriteMarker(dc, &end, sizeof end);
  PaintExportTail(dc, kDrawMetafile, instance, target, export_flags);
  // Closing also ends the metafile DC, so it needs no deletion. The caller owns the returned
  // handle.
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  (void)ReleaseFormattingIC(ic);
  return metafile;
}

namespace {

// The view area in twips and the page walk's first page, shared by the two view exporters.
RECT ViewAreaInTwips(HWND window, const CEditorInstance* instance, const RECT* requested) {
  RECT area{};
  // A null or empty rectangle means the whole client area.
  if (requested && !IsRectEmpty(requested)) {
    area = *requested;
  } else {
    GetClientRect(window, &area);
  }
  HDC dc = GetDC(window);
  const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  ReleaseDC(window, dc);
  // Held at 1 or more because it is a divisor below.
  const int zoom = std::max<int>(instance->zoom, 1);
  // Twips are pixels * 144000 / (dpi * zoom): 100 pixels at 96 dpi and zoom 150 are 1000 twips.
  return RECT{MulDiv(area.left, kTwipsPerInchAtZoom, dpi_x * zoom), PixelsToTwips(area.top, dpi_y, zoom),
              MulDiv(area.right, kTwipsPerInchAtZoom, dpi_x * zoom), PixelsToTwips(area.bottom, dpi_y, zoom)};
}

// The pages of the view from the one holding the line at the top of the view, each with its
// desk, frame, headers and footers, while the area reaches them. A geometry error stops the
// walk and goes to *error.
std::vector<ExportPage> PaintViewPages(HDC context, OutputContext out, CEditorInstance* instance, const RECT& area,
                                       ExportImageOptions* options, uint32_t flags, uint32_t target,
                                       ErrorCode* error) {
  std::vector<ExportPage> pages;
  // An area that ends above the view's top meets no page.
  if (area.bottom < 0) return pages;
  int32_t line = 0;
  CTextBlock* block = FindBlockLineAtPoint(instance, POINT{0, instance->scroll_y}, &line, 1);
  if (!block || line < 1) return pages;
  // The line at the top of the view may be in the middle of a page; the walk has to begin at that
  // page's first line to get its number and geometry right.
  SeekFirstLineOfPage(&block, &line);
  OutputDevice* device = instance->output_device;
  const int32_t view_top = instance->scroll_y;
  for (;;) {
    ExportPage page{};
    page.page_view = true;
    const ErrorCode rc = GetSectionGeometry(instance, block, block->lines[line - 1].first_char, 0,
                                            kGeometryHorizontal | kGeometryVertical | kGeometryColumnFromLine, line, 0,
                                            &page.geometry);
    if (rc != kOk) {
      *error = rc;
      break;
    }
    const SectionGeometry& g = page.geometry;
    page.rect = RECT{0, 0, g.page_right - g.page_left, g.page_bottom - g.page_top};
    page.top = g.page_top;
    page.first_line = GetDocLineNumber(instance, block, line);
    // The next page is sought with copies, because block and line still describe the page being
    // painted.
    CTextBlock* next_block = block;
    int32_t next_line = line;
    const bool has_next = SeekNextPage(&next_block, &next_line) != 0;
    // With view_top 5000 and page_bottom 17000 the limit is 12283: an area ending at 12000 stops
    // here, one ending at 12300 goes on to the next page.
    const bool last = !has_next || area.bottom < g.page_bottom - view_top + kGapBelowPage;
    SetPageOrigin(device, instance, page);
    // Brings the view area into the page's coordinates, where PaintDesk compares it with the
    // page's rectangle. With an origin of -12000, an area top of 0 becomes -12000.
    RECT shifted = area;
    OffsetRect(&shifted, device->layout_origin_x, device->layout_origin_y);
    // Gives the painting the state the single page exporters set up, with scroll_y at the page's
    // top. It must be back at view_top before the next round, since SetPageOrigin reads it.
    instance->scroll_y = g.page_top;
    // The page is added to the list after painting, so an empty list marks the first page.
    PaintExportPage(context, out, device, instance, flags, shifted, page, options, pages.empty(), last, target);
    instance->scroll_y = view_top;
    pages.push_back(page);
    if (last) break;
    block = next_block;
    line = next_line;
  }
  // Clears the last page's origin, so the caller starts from a neutral device.
  device->layout_origin_x = device->layout_origin_y = 0;
  return pages;
}

void PaintViewBody(HWND window, HDC context, CEditorInstance* instance, const RECT& area, int32_t first_line,
                   int32_t last_line, ExportImageOptions* options, uint32_t flags, uint32_t target,
                   ErrorCode* error) {
  OutputContext out = context;
  if (target == kDrawSvg) out = OutputContext(reinterpret_cast<HSVGDOC>(context));
  OutputDevice* device = instance->output_device;
  const bool page_view = InPageView(instance);
  std::vector<ExportPage> pages;
  if (page_view) {
    pages = PaintViewPages(context, out, instance, area, options, flags, target, error);
    // The clip is left open here; the view exporters give up their output when *error is set.
    if (*error != kOk) return;
  } else if ((flags & kExportBackground) && instance->background_color != kNone) {
    Draw_FillRect(out, device, ControlBackgroundColour(instance), area, target);
  }
  if (flags & kExportBody) {
    // The body is drawn in one go for all pages, so it takes the horizontal scroll and no page's
    // origin. The area is shifted sideways to match.
    device->layout_origin_x = instance->scroll_x;
    device->layout_origin_y = 0;
    RECT shifted = area;
    OffsetRect(&shifted, instance->scroll_x, 0);
    // Cuts off what lies left of the document's x 0.
    shifted.left = std::max<LONG>(shifted.left, 0);
    if (page_view) {
      LONG widest = 0;
      // In page view the area ends at the widest page: pages of 11906 and 16838 cut it at 16838.
      // With no pages the right edge is 0 at most.
      for (const ExportPage& page : pages) widest = std::max(widest, page.rect.right);
      shifted.right = std::min(shifted.right, widest);
      ClipToPageAreas(out, device, instance, pages, true, target);
    }
    PageExportRecord record{&shifted, 0, 0, first_line, last_line, options, flags};
    (void)ReformatAndDisplay(window, context, &record, instance,
                             target == kDrawSvg ? kReformatPageSvg : kReformatPageMetafile);
    // Whole pages again for the boundaries, which lie outside the text areas.
    if (page_view) ClipToPageAreas(out, device, instance, pages, false, target);
  }
  if (page_view && BoundariesWanted(instance, flags)) PaintExportBoundaries(out, device, instance, pages, flags, target);
  (void)Draw_EndClip(out, target);
  // Painted after the clip has ended, so the frame is not cut at a page edge; it needs no page
  // view, unlike the boundaries.
  if (flags & kExportBoundaries) PaintPopupEditorFrame(window, instance, out, area, options, flags, target);
}

}  // namespace

HGLOBAL RenderViewAsSvg(HWND window, CEditorInstance* instance, uint32_t export_flags, uint16_t image_resolution,
                        const ViewSvgArea* area, ErrorCode* error) {
  *error = kOk;
  ViewStateScope scope(instance);
  // In a view export a background always brings the desk with it; the page exporters leave the
  // flags as given.
  if (export_flags & kExportBackground) export_flags |= kExportDesk;
  RECT asked{};  // copied: the host's packed record may sit at any address
  if (area) std::memcpy(&asked, area, sizeof asked);
  const RECT twips = ViewAreaInTwips(window, instance, area ? &asked : nullptr);
  // The document is sized by the whole client area even when the host asked for a part; `twips` is
  // what gets painted.
  const RECT client = ViewAreaInTwips(window, instance, nullptr);
  HDC ic = GetFormattingIC(instance);
  if (!ic) return nullptr;
  HDC screen = GetDC(window);
  OutputDevice device = TwipsDevice(ic, static_cast<uint32_t>(GetEffectiveDpi(screen, instance, LOGPIXELSX)));
  // TwipsDevice set both directions to the horizontal value, so the vertical one is replaced.
  device.target_resolution_y = static_cast<uint32_t>(GetEffectiveDpi(screen, instance, LOGPIXELSY));
  ReleaseDC(window, screen);
  (void)ReleaseFormattingIC(ic);
  HSVGDOC document = SVG_Create(&client);
  if (!document) return nullptr;
  ExportImageOptions options{};
  options.resolution = image_resolution;
  instance->output_device = &device;
  PaintViewBody(window, reinterpret_cast<HDC>(document), instance, twips, area ? area->first_line : 0,
                area ? area->last_line : 0, &options, export_flags | 0x200, kDrawSvg, error);
  // After an error the text is not taken; the document is deleted in both cases.
  HGLOBAL text = *error == kOk ? TakeSvgText(document) : nullptr;
  (void)SVG_Delete(document);
  return text;
}

namespace {

// The view metafile drawn in window pixels (export flag 0x100): twips scaled by the window's
// resolution and zoom; above zoom 400 the zoom moves into the numerator so 144000 / zoom does
// not lose its fraction.
OutputDevice ViewPixelsDevice(HDC ic, const CEditorInstance* instance, int dpi_x, int dpi_y) {
  OutputDevice device = TwipsDevice(ic, static_cast<uint32_t>(dpi_x));
  device.target_resolution_y = static_cast<uint32_t>(dpi_y);
  device.marker = kOutputDeviceViewPixels;
  const int zoom = std::max<int>(instance->zoom, 1);
  const bool large = zoom > 400;
  // Pixels are twips * numerator / denominator. At 96 dpi and zoom 100 that is 96 / 1440, at zoom
  // 700 it is 672 / 1440, so one inch becomes 96 or 672 pixels.
  device.denominator_x = device.denominator_y = large ? 1440 : kTwipsPerInchAtZoom / zoom;
  device.numerator_x = dpi_x * (large ? zoom : 100) / 100;
  device.numerator_y = dpi_y * (large ? zoom : 100) / 100;
  return device;
}

}  // namespace

void PixelRectToHimetric(HDC dc, const RECT& rect, RECT* out) {
  // Sizes in hundredths of a millimetre. A device 508 mm and 1920 pixels wide turns 96 pixels into
  // 96 * 50800 / 1920 = 2540.
  const int width_mm = GetDeviceCaps(dc, HORZSIZE) * 100, height_mm = GetDeviceCaps(dc, VERTSIZE) * 100;
  const int width_px = GetDeviceCaps(dc, HORZRES), height_px = GetDeviceCaps(dc, VERTRES);
  // Without a resolution there is nothing to divide by, so the rectangle is passed on unchanged.
  if (width_px <= 0 || height_px <= 0) {
    *out = rect;
    return;
  }
  *out = RECT{MulDiv(rect.left, width_mm, width_px), MulDiv(rect.top, height_mm, height_px),
              MulDiv(rect.right, width_mm, width_px), MulDiv(rect.bottom, height_mm, height_px)};
}

HENHMETAFILE RenderViewAsMetafile(HWND window, CEditorInstance* instance, uint32_t export_flags,
                                  uint16_t image_resolution, const ViewMetafileRequest* request, ErrorCode* error) {
  *error = kOk;
  ViewStateScope scope(instance);
  if (export_flags & kExportBackground) export_flags |= kExportDesk;
  // The request's rectangle sits at offset 2 of a packed record: read it by copy, never by
  // a RECT pointer into the record.
  RECT asked{};
  if (request) {
    std::memcpy(&asked, reinterpret_cast<const BYTE*>(request) + offsetof(ViewMetafileRequest, rect), sizeof asked);
  }
  const RECT* requested = request && !IsRectEmpty(&asked) ? &asked : nullptr;
  const RECT twips = ViewAreaInTwips(window, instance, requested);
  // The same area as `twips`, kept in pixels for the frame of a pixel metafile.
  RECT pixels{};
  if (requested) {
    pixels = *requested;
  } else {
    GetClientRect(window, &pixels);
  }
  HDC ic = GetFormattingIC(instance);
  if (!ic) return nullptr;
  HDC screen = GetDC(window);
  const int dpi_x = GetEffectiveDpi(screen, instance, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(screen, instance, LOGPIXELSY);
  const bool in_pixels = (export_flags & kExportViewPixels) != 0;
  OutputDevice device =
      in_pixels ? ViewPixelsDevice(ic, instance, dpi_x, dpi_y) : TwipsDevice(ic, static_cast<uint32_t>(dpi_x));
  device.target_resolution_y = static_cast<uint32_t>(dpi_y);
  // The reference fixes the metafile's device units: window pixels, or one unit per twip.
  HDC reference = in_pixels ? screen : ic;
  RECT frame{};
  // The rectangle's unit must match the reference: pixels go with the window's DC, twips with the
  // IC, where each twip counts as one device unit.
  PixelRectToHimetric(reference, in_pixels ? pixels : twips, &frame);
  HDC dc = CreateEnhMetaFileW(reference, nullptr, &frame, nullptr);
  if (!dc) {
    ReleaseDC(window, screen);
    (void)ReleaseFormattingIC(ic);
    return nullptr;
  }
  ExportImageOptions options{};
  options.resolution = image_resolution;
  instance->output_device = &device;
  PaintViewBody(window, dc, instance, twips, request ? request->first_line : 0, request ? request->last_line : 0,
                &options, export_flags, kDrawMetafile, error);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  // Both DCs are held until the metafile is closed, since either may have been its reference.
  ReleaseDC(window, screen);
  (void)ReleaseFormattingIC(ic);
  // What was drawn before the error is thrown away, so no handle comes back with an error.
  if (*error != kOk && metafile) {
    DeleteEnhMetaFile(metafile);
    return nullptr;
  }
  return metafile;
}

namespace {

// An error (64 and above) is reported and frees what was rendered: no handle comes with it.
LRESULT HandOver(HWND window, HGLOBAL text, ErrorCode error) {
  // Codes below 64 do not count as failures: they go unreported and the result, null included, is
  // passed on. The receiver of the handle then owns it.
  if (error < 64) return reinterpret_cast<LRESULT>(text);
  if (text) GlobalFree(text);
  ReportError(window, error);
  return 0;
}

// An overload of its own because a metafile must be freed with DeleteEnhMetaFile, not GlobalFree.
LRESULT HandOver(HWND window, HENHMETAFILE metafile, ErrorCode error) {
  if (error < 64) return reinterpret_cast<LRESULT>(metafile);
  if (metafile) DeleteEnhMetaFile(metafile);
  ReportError(window, error);
  return 0;
}

}  // namespace

LRESULT GetPageSvgMessage(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const auto* request = reinterpret_cast<const PageSvgRequest*>(lparam);
  ExportImageOptions options{};
  // Without a request record the resolution is 0 and only the body is exported.
  options.resolution = request ? request->image_resolution : 0;
  ErrorCode error = kOk;
  HGLOBAL text = RenderPageAsSvg(window, instance, static_cast<int32_t>(wparam), &options,
                                 request ? request->export_flags : kExportBody, &error);
  return HandOver(window, text, error);
}

LRESULT GetViewSvgMessage(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  // The options come in wparam and the area in lparam. Either may be null: body only at resolution
  // 0, or the whole client area.
  const auto* request = reinterpret_cast<const ViewSvgOptions*>(wparam);
  ErrorCode error = kOk;
  HGLOBAL text = RenderViewAsSvg(window, instance, request ? request->export_flags : kExportBody,
                                 request ? request->image_resolution : 0, reinterpret_cast<const ViewSvgArea*>(lparam),
                                 &error);
  return HandOver(window, text, error);
}

LRESULT GetViewMetafileMessage(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  // Tested on the raw flags, so a refused request costs no rendering and returns no handle.
  if (wparam & kRefusedMetafileBits) {
    ReportError(window, kErrorMetafileFlags);
    return 0;
  }
  const auto* request = reinterpret_cast<const ViewMetafileRequest*>(lparam);
  ErrorCode error = kOk;
  HENHMETAFILE metafile = RenderViewAsMetafile(window, instance, static_cast<uint32_t>(wparam),
                                               request ? request->image_resolution : 0, request, &error);
  return HandOver(window, metafile, error);
}

// The refused option bits are tested before rendering: an error never comes with a handle.
LRESULT GetPageMetafileMessage(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  // The low word holds the flags and the high word the image resolution: 0x00960002 means flags 2
  // and resolution 150.
  const auto flags = static_cast<uint32_t>(lparam & 0xFFFF);
  if (flags & kRefusedMetafileBits) {
    ReportError(window, kErrorMetafileFlags);
    return 0;
  }
  ExportImageOptions options{};
  options.resolution = static_cast<uint16_t>((lparam >> 16) & 0xFFFF);
  ErrorCode error = kOk;
  HENHMETAFILE metafile =
      RenderPageAsMetafile(window, instance, static_cast<int32_t>(wparam), &options, flags, &error);
  return HandOver(window, metafile, error);
}

}  // namespace qd
