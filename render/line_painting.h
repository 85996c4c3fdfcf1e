// PaintLine: one laid-out line painted in its fixed layer order (frame bars, cells or
// shading, structure marks, list label, pagination square, the text in segments of equal
// formatting, the line's closing character, target marks, tab and proofing marks, paragraph
// borders) through the drawing layer, for any target.
//
// The line's position map must hold its measured advances; nothing of the line is changed.
#pragma once

#include <cstdint>

#include "format/section_geometry.h"
#include "layout/layout_pass.h"
#include "layout/line_format_record.h"
#include "render/output_context.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// y_offset is where the line's top lands in the target's coordinates; the measuring DC is the
// formatting device's information context. Nothing is painted when the display copy of the
// line cannot be made.
void PaintLine(OutputContext dc, HDC measuring_dc, const LineFormatRecord& line, TextBlockAccess* access,
               CEditorInstance* instance, CTextBlock* block, uint32_t target, int32_t y_offset,
               const SectionGeometry* geometry, HWND window);

// The characters as painted: optional hyphens, controls and separators replaced, the added
// hyphen behind the line. `display` holds count + 1 characters.
void BuildDisplayText(const WCHAR* text, const LineFormatRecord& line, const int32_t* char_flags, bool number_cell,
                      WCHAR* display);

}  // namespace qd
