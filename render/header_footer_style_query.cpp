#include "render/header_footer_style_query.h"

namespace qd {

uint32_t GetHeaderFooterStyleOptions(const CEditorInstance* /*instance*/) { return 0; }

}  // namespace qd
