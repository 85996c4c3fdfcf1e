// Placing a laid-out line on its page or column in page view.
//
// Least form until page-view pagination lands: no line is ever moved, so line breaking
// never has to break a line again for another column.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;
struct TextBlockAccess;
struct SectionGeometry;
struct LayoutPass;

// True when the line moved to another page or column (the caller then takes the section
// geometry again and breaks the line anew).
bool PlaceFormattedLineOnPage(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block,
                              LineFormatRecord* record, TextBlockAccess* access, SectionGeometry* geometry,
                              LayoutPass* pass);

}  // namespace qd
