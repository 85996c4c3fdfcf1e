// Painting one laid-out line: its background band and its shown text, run by run.
//
// Least form until the line painter proper lands: the band is filled with the control's
// background and the text of each run is drawn with ExtTextOutW in the run's font, with the
// advances of the line's position map when the map is valid. The DC is mapped as the driver
// left it (x in twips, y in pixels) and is left that way.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;
struct TextBlockAccess;
struct SectionGeometry;

// Paints the line at its place on any target whose DC the caller prepared.
void PaintLineAt(HWND window, HDC dc, HDC measuring_dc, const LineFormatRecord& record, TextBlockAccess* access,
                 CEditorInstance* instance, CTextBlock* block, uint32_t target, const SectionGeometry* geometry);
// Repaints a freshly laid-out line on the screen; 0 or an error code.
[[nodiscard]] ErrorCode PaintLineBuffered(HWND window, HDC dc, HDC measuring_dc, const LineFormatRecord& record,
                                          TextBlockAccess* access, CEditorInstance* instance, CTextBlock* block,
                                          const SectionGeometry* geometry);
// Fills the band (x in twips, right <= 0: the client width; y document twips) with the
// control's background on the screen; nothing when top >= bottom.
void EraseBand(HWND window, HDC dc, CEditorInstance* instance, int32_t left, int32_t right, int32_t top,
               int32_t bottom);

}  // namespace qd
