// Logical font objects (HFONT): the LOGFONTW as created and the catalogue face the font
// mapper chose for it. A font object does not depend on a device: it is realised at a pixel
// size when a device context measures or draws with it (RealizeFont).
//
// What stays true: an object's LOGFONTW and its match never change after creation; the face
// name is always terminated. Objects live in the handle table under HandleKind::Font; stock
// fonts are made once and never deleted.
#pragma once

#include <cstdint>

#include "qdwin/gdi.h"
#include "text/font_catalogue.h"
#include "text/sized_font.h"

namespace qdwin::text {

struct FontObject {
  LOGFONTW logfont{};
  const FontFamily* family = nullptr;     // null only when the catalogue is empty
  const CatalogueFont* face = nullptr;    // the style chosen within the family
  uint8_t charset = 0;                    // the character set the face is used in
  bool synthetic_bold = false;            // a bold weight asked of a face without one
  bool synthetic_italic = false;
  bool stock = false;
};

// The scale from logical to device units and the device's resolution, as far as fonts care.
struct DeviceScale {
  int64_t window_x = 1, window_y = 1;      // window extents (logical)
  int64_t viewport_x = 1, viewport_y = 1;  // viewport extents (device)
  int dpi_x = 96, dpi_y = 96;

  int64_t LogicalToDeviceX(int64_t v) const;
  int64_t LogicalToDeviceY(int64_t v) const;
  int64_t DeviceToLogicalX(int64_t v) const;
  int64_t DeviceToLogicalY(int64_t v) const;
};

// Creates a font object; null handle when the table is full.
HFONT CreateFontObject(const LOGFONTW& logfont);
// The object behind a live font handle, else null.
const FontObject* LookupFont(HFONT font);
// GetObjectW for a font: the LOGFONTW (92 bytes), or its size when buffer is null.
int GetFontObject(HFONT font, int size, void* buffer);
// DeleteObject for a font: false when the handle is not a live font. Stock fonts stay.
bool DeleteFontObject(HFONT font);
// The stock fonts of GetStockObject (OEM_FIXED_FONT .. DEFAULT_GUI_FONT); null for others.
HFONT GetStockFont(int index);
// Live font objects, stock fonts included (tests read it to find leaks).
uint32_t CountFontObjects();

// The sized font that a font object becomes on a device with that scale.
const SizedFont* RealizeFont(const FontObject& font, const DeviceScale& scale);

}  // namespace qdwin::text
