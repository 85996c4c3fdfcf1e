// The active header or footer following the view (least form, see header_footer_placement.h).
#include "render/header_footer_placement.h"

namespace qd {

void PlaceActiveHeaderFooter(HWND /*window*/, CEditorInstance* /*instance*/, HDC /*dc*/) {}

void DeactivateHeaderFooter(HWND /*window*/, CEditorInstance* /*instance*/) {}

}  // namespace qd
