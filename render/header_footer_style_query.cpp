/*
 * Answers the instance's header/footer options with the low byte masked off: 0x2801 gives 0x2800.
 */
#include "render/header_footer_style_query.h"

#include "core/editor_instance.h"

namespace qd {

uint32_t GetHeaderFooterStyleOptions(const CEditorInstance* instance) {
  return instance != nullptr ? instance->header_footer_options & 0xFF00u : 0;
}

}  // namespace qd
