// What a SCRIPT_CACHE holds: the realised font of the DC it was first filled from, the DC's
// scale, and the positions of the last run shaped, so that ScriptPlace can hand back the
// shaper's own advances and mark offsets for those glyphs.
//
// What stays true: `sized` is never null once the cache exists (sized fonts live as long as
// the process); `last_glyphs` and `last_positions` have the same length.
#pragma once

#include <vector>

#include <hb.h>

#include "text/font_object.h"
#include "text/sized_font.h"

namespace qdwin::text {

struct ScriptCacheObject {
  const SizedFont* sized = nullptr;
  DeviceScale scale;
  std::vector<uint16_t> last_glyphs;
  std::vector<hb_glyph_position_t> last_positions;  // font units
};

}  // namespace qdwin::text
