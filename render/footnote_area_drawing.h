// Drawing the footnote area of a page: the separator and the texts of the page's footnotes,
// taken from the footnote text window, on the page view's screen, on the printer and into
// page exports. The text window keeps its own layout; only its zoom, scroll position, output
// device and request bits change for a call.
#pragma once

#include <cstdint>

#include "layout/output_device.h"
#include "render/output_context.h"
#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct ExportImageOptions;
struct SectionGeometry;

// The area of a page in document twips: the text's width, from the body's bottom (after the
// reservation) to the text bottom.
RECT FootnoteAreaOf(const SectionGeometry& g);

// Page view: the area of the page in device pixels at the window's zoom (x and y give the
// twips-to-pixels conversion of the page view). Nothing when the area misses the painted
// rectangle; the page being edited shows the editing window instead of its texts.
void PaintFootnoteAreaOnScreen(CEditorInstance* instance, HDC dc, const SectionGeometry& g, const RECT& area_pixels,
                               const RECT& paint);

// A printed page: the DC maps twips with the page's top-left corner at the origin.
void PaintFootnoteArea(HWND window, CEditorInstance* instance, HDC dc, const SectionGeometry& g,
                       const QDPAGERENDERREQUEST* request);

// A page export (3 metafile, 4 SVG): `page_device` puts the page's (0, 0) on the target.
void PaintExportFootnoteArea(HDC context, OutputContext out, const OutputDevice& page_device,
                             CEditorInstance* instance, const SectionGeometry& g, ExportImageOptions* options,
                             uint32_t flags, uint32_t target);

}  // namespace qd
