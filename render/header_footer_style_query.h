// The header/footer style option word (QDM_SETHEADERFOOTERSTYLE) as painters read it.
// Least form until the header/footer messages keep the word: no option is set, so no
// boundary is painted.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;

uint32_t GetHeaderFooterStyleOptions(const CEditorInstance* instance);

}  // namespace qd
