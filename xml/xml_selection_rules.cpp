#include "xml/xml_selection_rules.h"

#include "core/editor_instance.h"
#include "core/hosted_mode.h"
#include "core/window_dc.h"
#include "layout/twips_mapping.h"
#include "xml/xml_element_lookup.h"
#include "xml/xml_element_ops.h"

namespace qd {

bool BeginXmlShiftKey(const CEditorInstance* instance, uint32_t* before) {
  *before = 0;
  if (instance->xml_state == nullptr) return true;
  int32_t exact = 0;
  *before = GetXmlElementAtCaret(instance, &exact, nullptr);
  return exact == 0;
}

uint32_t XmlElementBeforeExtension(const CEditorInstance* instance) {
  return instance->xml_state != nullptr ? GetXmlElementAtCaret(instance, nullptr, nullptr) : 0;
}

void ConfineXmlSelection(HWND window, CEditorInstance* instance, uint32_t before) {
  if (instance->xml_state == nullptr || before == 0) return;
  if (GetXmlElementAtCaret(instance, nullptr, nullptr) == before) return;
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  (void)SelectXmlElement(window, instance, dc.get(), before);
  ReleaseControlCapture(window, instance);
}

}  // namespace qd
