// The header/footer style option word (QDM_SETHEADERFOOTERSTYLE) as painters read it: the
// host's option bits in the high byte.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;

uint32_t GetHeaderFooterStyleOptions(const CEditorInstance* instance);

}  // namespace qd
