// Nested editor windows on printed and exported pages: a text frame's background, border and
// content, and a nested window's objects and text painted into the owner's page.
#pragma once

#include <cstdint>

#include "objects/object_painting.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct OutputDevice;

// The frame at rect (the owner's scroll-relative twips; device its device rectangle) on the
// owner's page.
void PaintTextFrameToTarget(HWND frame, const ObjectPage& page, CEditorInstance* owner, const RECT& rect,
                            const RECT& device, int transparency);
// The nested window's objects behind its text, its text and its objects in front, laid out
// through the given device (whose layout origin puts the window's (0, 0) at its place) in the
// band (the window's twips). Metafile and SVG targets.
void PaintNestedWindowObjects(HWND nested, const ObjectPage& page, const OutputDevice& device, const RECT& band);

}  // namespace qd
