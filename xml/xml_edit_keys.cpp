#include "xml/xml_edit_keys.h"

namespace qd {

uint32_t HandleXmlEditKey(HWND /*window*/, CEditorInstance* /*instance*/, int /*code*/) { return 0; }

}  // namespace qd
