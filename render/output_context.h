// OutputContext: the one pointer-sized argument every drawing primitive takes first. It is a
// GDI device context for the printer, screen and metafile targets and an SVG document for the
// SVG target; the primitives never ask it what it is, the DrawTarget says.
#pragma once

#include "layout/layout_pass.h"
#include "qdsvggen.h"
#include "qdwin/types.h"

namespace qd {

class OutputContext {
 public:
  // Implicit on purpose: painters pass their DC or document as they hold it.
  OutputContext(HDC dc) : handle_(dc) {}
  OutputContext(HSVGDOC document) : handle_(document) {}
  HDC dc() const { return static_cast<HDC>(handle_); }
  HSVGDOC svg() const { return static_cast<HSVGDOC>(handle_); }
  void* handle() const { return handle_; }

 private:
  void* handle_;
};

// Only the SVG target leaves GDI; the other three draw on a device context.
inline bool IsSvgTarget(uint32_t target) { return target == kDrawSvg; }

}  // namespace qd
