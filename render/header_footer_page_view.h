// One inactive header or footer area of a page in the page view: the window's objects and
// text painted into the page at that area, with the page numbers of that page.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct SectionGeometry;

constexpr ErrorCode kErrorHeaderFooterNoSection = 0x2E41;
constexpr ErrorCode kErrorHeaderFooterPaint = 0xA30A;

// The header (footer true: the footer) of the page g describes, its window's top-left at
// (text left, top) in document twips, clipped to area (device pixels). The window being edited
// shows itself on its own page and is painted only on the others, except in hosted display,
// where the host sees only what the editor paints. 0x2E41 without section data, 0xA30A for
// any other failure.
[[nodiscard]] ErrorCode PaintHeaderFooterInPageView(HDC dc, CEditorInstance* instance,
                                                    const SectionGeometry& g, bool footer, const RECT& area);

}  // namespace qd
