// Text helpers of the dialog pages: drawing text on a device context or an SVG document,
// measuring it, and asking a font made from a description for its glyphs and metrics on a
// window's device context.
#pragma once

#include <cstdint>

#include "layout/output_device.h"
#include "render/output_context.h"
#include "qdwin/windows.h"

namespace qd {

inline constexpr COLORREF kTransparentText = 0x80000000;

// Draws the text with DrawTextW's format (on SVG: one line at its baseline, placed as the
// format says) in the colour; the background kTransparentText leaves what is beneath, any
// other colour fills behind the text. A description makes a font for the call, else `font`
// is used (the default GUI font when none). The size receives the text's extent in the
// target's units. On SVG the rectangle is mapped by the device (none: unchanged).
void DrawDialogText(OutputContext target, const WCHAR* text, int length, RECT rectangle, uint32_t kind,
                    COLORREF colour, COLORREF background, UINT format, HFONT font, const LOGFONTW* description,
                    const OutputDevice* device, SIZE* size);
// The extent of the text in the font on the window's device context; in twips for an SVG kind.
BOOL MeasureDialogText(HWND window, const WCHAR* text, int length, HFONT font, uint32_t kind, SIZE* size);
// GetGlyphIndicesW for the text in a font made from the description (GDI_ERROR on failure).
DWORD GetGlyphIndicesForFont(HWND window, const LOGFONTW& description, const WCHAR* text, int count, WORD* indices,
                             DWORD flags);
BOOL GetFontMetricsForWindow(HWND window, const LOGFONTW& description, TEXTMETRICW* metrics);

}  // namespace qd
