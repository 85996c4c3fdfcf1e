// Text through the drawing layer: one run of characters in one font of the font table, at a
// point, with optional advances, on GDI (ExtTextOutW) or into an SVG document.
//
// A size percentage scales the run's font only between 1 and 99 (small capitals and the like),
// on every target alike and as measuring does; 100 and above draw at the table font's size.
// With an output device the point, the clip and (for a horizontal ratio other than 1:1) the
// advances are mapped, and the GDI font is scaled by the two ratios.
#pragma once

#include <cstdint>

#include "layout/output_device.h"
#include "render/output_context.h"

namespace qd {

struct TextRun {
  HDC measuring_dc;          // the formatting device's information context
  int32_t x, y;
  UINT options;              // ExtTextOutW options (ETO_CLIPPED, ETO_RTLREADING)
  const RECT* clip;          // or null
  const WCHAR* text;
  int count;
  const int32_t* advances;   // count advances, or null
  bool outline;              // SVG: characters as glyph paths
  COLORREF colour;
  UINT alignment;            // TA_* of SetTextAlign
  int16_t font_id;           // font table id
  uint16_t size_percent;
  uint16_t role;             // SVG text role (SVG_TEXTROLE_*)
};

inline bool ScalesBySizePercent(int percent) { return percent >= 1 && percent <= 99; }

// GDI's ExtTextOutW result; 1 on the SVG road (the outline writer's result with outlines).
BOOL Draw_TextRun(OutputContext context, const OutputDevice* device, const TextRun& run, uint32_t target);

// A device length in the DC's logical units (DPtoLP of a zero-based segment).
int32_t DeviceToLogicalWidth(HDC dc, int32_t width);
int32_t DeviceToLogicalHeight(HDC dc, int32_t height);

}  // namespace qd
