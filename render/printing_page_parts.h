// The parts of a printed page around its text body: the page frame, the header and footer
// windows, and the objects those windows own.
//
// The header and footer windows come from the page's section geometry (a page without them
// prints none); each shows the page's own number in its page-number fields, unless it is
// the window being edited.
#pragma once

#include "core/errors.h"
#include "format/section_geometry.h"
#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// True when the section's page frame shows on this page (first page flag 0x10 hides it on
// the first page of the section, 0x8 on every later page).
bool PrintedPageFrameShown(const SectionGeometry& geometry);
// The frame as four bars; the DC's logical (0, 0) is the page's top-left corner.
void PaintPrintedPageFrame(HDC dc, const CEditorInstance* instance, const SectionGeometry& geometry);

// Prints the header or footer window between document y top and bottom of the page (the
// DC's logical (0, 0) is the page's top-left corner), its page-number fields written for the
// geometry's page first. 0, or 0xA846 when the window's record cannot be read.
[[nodiscard]] ErrorCode PrintHeaderFooter(HWND window, HDC dc, CEditorInstance* instance,
                                          const SectionGeometry& geometry, HWND child, int32_t top, int32_t bottom,
                                          const QDPAGERENDERREQUEST* request);

// The objects of the page's header and footer windows over the band (twips).
void PaintHeaderFooterObjects(HWND window, HDC dc, CEditorInstance* instance, const SectionGeometry& geometry,
                              const RECT& band);

}  // namespace qd
