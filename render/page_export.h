// Page and view export: one page or the visible view as an SVG document (a fixed global
// block of zero-terminated UTF-16 text) or as an enhanced metafile.
//
// The exporters change the window's scroll positions and output device only for the call and
// restore them on every path. What they return belongs to the caller. A page beyond the page
// count, and page 0 in page view, give null without an error.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "render/export_records.h"

namespace qd {

HGLOBAL RenderPageAsSvg(HWND window, CEditorInstance* instance, int32_t page, ExportImageOptions* options,
                        uint32_t export_flags, ErrorCode* error);
HENHMETAFILE RenderPageAsMetafile(HWND window, CEditorInstance* instance, int32_t page, ExportImageOptions* options,
                                  uint32_t export_flags, ErrorCode* error);
HGLOBAL RenderViewAsSvg(HWND window, CEditorInstance* instance, uint32_t export_flags, uint16_t image_resolution,
                        const ViewSvgArea* area, ErrorCode* error);
HENHMETAFILE RenderViewAsMetafile(HWND window, CEditorInstance* instance, uint32_t export_flags,
                                  uint16_t image_resolution, const ViewMetafileRequest* request, ErrorCode* error);

// A rectangle in the DC's pixels as 0.01 mm (HORZSIZE and HORZRES, VERTSIZE and VERTRES):
// the frame of a metafile whose reference is that DC.
void PixelRectToHimetric(HDC dc, const RECT& rect, RECT* out);

// Message bodies: the block or handle; errors are reported and the rendering freed.
LRESULT GetPageSvgMessage(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam);
LRESULT GetViewSvgMessage(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam);
LRESULT GetViewMetafileMessage(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam);
// QDM_GETPAGEMETAFILE: lParam low word export flags, high word image resolution.
LRESULT GetPageMetafileMessage(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam);

}  // namespace qd
