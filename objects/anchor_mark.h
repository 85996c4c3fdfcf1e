// The anchor mark: while formatting marks are shown, the selected object that is anchored to
// its paragraph shows an anchor (U+2693) beside the first line of that paragraph.
#pragma once

#include <cstdint>

#include "objects/object_painting.h"

namespace qd {

struct CEditorInstance;
struct LinePaintContext;

// On a page (printer, metafile, SVG), after the object's selection frame; nothing unless the
// object is the selected one, anchored to its paragraph, and formatting marks are shown.
void DrawAnchorMarkOnPage(const ObjectPage& page, CEditorInstance* instance, uint16_t id, const ObjectRecord& r);
// On the screen, from the line painter while an object is selected: the mark beside the
// painted line when it holds the selected object's paragraph anchor.
void PaintAnchorMarkOnLine(const LinePaintContext& context);

}  // namespace qd
