// Drawing a header or footer window's content into another window's device context: on the
// printer, on the page view's screen and into page exports. The child is laid out at its own
// width; only its zoom, scroll position, output device and request bits change for the call,
// and they are put back on every path.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "layout/output_device.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct ExportImageOptions;

// Writes the page's number shown and the page count into the page-number fields of a header
// or footer window; the window being edited gets its own page's back with
// RestorePageNumberFields once it was drawn for another page.
void PreparePageNumberFields(const CEditorInstance* instance, HWND child, int32_t page);
void RestorePageNumberFields(const CEditorInstance* instance, HWND child);

// Draws the child's text (and its objects) in a DC whose logical (0, 0) is the child's
// top-left corner, in twips of the child's band (0, 0, width, height) at the zoom. kOk, or
// 0xA846 when the child's record cannot be read. extra_requests are layout request bits for
// the call (the printer's colour bit, for instance).
[[nodiscard]] ErrorCode DrawHeaderFooterToDc(HWND child, HDC dc, uint16_t zoom, const RECT& band,
                                             uint32_t extra_requests);

// The same on the screen: the child's whole text (the DC's clip keeps it to its area), in the
// colours the screen shows (the grey of a header that is not being edited, the text's own
// colours otherwise), with the screen's marks. width is the child's text width in twips.
[[nodiscard]] ErrorCode DrawHeaderFooterOnScreen(HWND child, HDC dc, uint16_t zoom, int32_t width);

// The same for an export target (3 metafile, 4 SVG: the DC argument carries the SVG
// document): the child's twips land through `device`, whose layout origin puts the child's
// (0, 0) where it belongs on the target. The clip rectangle (target units) limits what is
// painted; nothing when it misses the band.
[[nodiscard]] ErrorCode DrawHeaderFooterToExport(HWND child, HDC context, const OutputDevice& device,
                                                 const RECT& band, ExportImageOptions* options,
                                                 uint32_t export_flags, uint32_t target);

}  // namespace qd
