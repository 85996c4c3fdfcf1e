// Drawing a dialog's controls for hosts that show dialogs themselves: into a device context
// (WM_PRINT, target kind 2) or an SVG document (QDM_GETVIEWSVG, target kind 4, dialog pixels
// mapped to twips by the output device), in a flat look of its own, from every control's
// window state and the hosted hover and capture state. Owner-drawn controls get WM_DRAWITEM
// with action bit 0x80 set and the rectangle in twips when the target is an SVG document.
#pragma once

#include <cstdint>

#include "layout/output_device.h"
#include "render/output_context.h"
#include "qdwin/windows.h"

namespace qd {

inline constexpr UINT kOwnerDrawSvg = 0x80;  // the item action's mark of an SVG target
inline constexpr COLORREF kPressedColour = 0xFCE5CE;
inline constexpr COLORREF kHoverColour = 0xFCF0E4;
inline constexpr COLORREF kActiveThumbColour = 0xA6A6A6;

// Draws every visible child of the dialog (an open drop-down list and the tab page last);
// nothing without PRF_CHILDREN. `offset` is the dialog's position in the outermost dialog.
// Answers 1.
int DrawDialogControls(HWND dialog, OutputContext target, UINT print_flags, POINT offset, UINT resolution,
                       const OutputDevice* device, uint32_t kind);
// A filled triangle in (x, y, width, height) pointing right (0), down (1), left (2) or up (3),
// black or gray-text when disabled.
void DrawArrowGlyph(OutputContext target, const OutputDevice* device, int x, int y, int width, int height,
                    int direction, bool disabled, UINT resolution, uint32_t kind);
// The output device of hosted pictures: dialog pixels to twips, 1440 to 96, no origins.
OutputDevice DialogPixelsToTwips();

}  // namespace qd
