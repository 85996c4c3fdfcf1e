// Least form of page placement: lines stay where line breaking put them.
#include "layout/page_placement.h"

namespace qd {

bool PlaceFormattedLineOnPage(HWND /*window*/, HDC /*dc*/, CEditorInstance* /*instance*/, CTextBlock* /*block*/,
                              LineFormatRecord* /*record*/, TextBlockAccess* /*access*/,
                              SectionGeometry* /*geometry*/, LayoutPass* /*pass*/) {
  return false;
}

}  // namespace qd
