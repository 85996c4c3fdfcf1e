#include "render/glyph_outlines.h"

namespace qd {

BOOL DrawTextAsOutlines(HSVGDOC /*document*/, HDC /*measuring_dc*/, const WCHAR* /*text*/, int /*count*/,
                        const int32_t* /*advances*/, int32_t /*x*/, int32_t /*y*/, COLORREF /*colour*/,
                        UINT /*alignment*/, int16_t /*font_id*/, uint16_t /*size_percent*/) {
  return FALSE;
}

}  // namespace qd
