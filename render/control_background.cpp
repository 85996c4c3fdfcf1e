/*
 * Automatic colours become system colours here: the background is compared with one special value,
 * while frame and window colours carry a flag bit.
 */
#include "render/control_background.h"

#include "core/editor_instance.h"
#include "qdwin/user.h"
#include "store/char_run.h"

namespace qd {

COLORREF ControlBackgroundColour(const CEditorInstance* instance) {
  return instance->background_color == kAutomaticColor ? GetSysColor(COLOR_WINDOW) : instance->background_color;
}

COLORREF ResolveAutomaticColour(uint32_t colour, int system_index) {
  constexpr uint32_t kColourAutomatic = 0x40000000;
  // Without the flag the top byte is dropped: 0x01123456 gives 0x123456.
  return (colour & kColourAutomatic) != 0 ? GetSysColor(system_index) : static_cast<COLORREF>(colour & 0xFFFFFF);
}

}  // namespace qd
