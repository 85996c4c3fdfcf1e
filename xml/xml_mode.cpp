#include "xml/xml_mode.h"

#include "core/editor_instance.h"

namespace qd {

bool IsXmlDocumentBound(const CEditorInstance* instance) { return instance->xml_state != nullptr; }

int FilterXmlModeMessage(HWND, CEditorInstance*, UINT, WPARAM, LPARAM, LRESULT* result) {
  *result = 0;
  return 0;
}

void CloseXmlDocument(CEditorInstance* instance, bool /*keep*/) { instance->xml_state = nullptr; }

}  // namespace qd
