// Until the dialogs exist every request fails, which callers already handle as "failed".
#include "dialogs/open_dialog.h"

#include <cstring>

#include "core/editor_instance.h"

namespace qd {

LRESULT OpenDialog(CEditorInstance* /*instance*/, int /*kind*/, int /*reserved*/, void* /*values*/) {
  return kDialogFailed;
}

void FillDialogHeader(HWND owner, const CEditorInstance* instance, bool hosted, int32_t first_page,
                      DialogHeader* header) {
  std::memset(static_cast<void*>(header), 0, sizeof(*header));
  header->language = static_cast<int16_t>(instance->language_code);
  header->string_module = instance->string_module;
  header->owner = owner;
  header->hosted = hosted ? 1 : 0;
  header->host_setting = instance->host_mode;
  header->resolution = instance->resolution_override != 0 ? instance->resolution_override : 96;
  header->first_page = first_page;
}

}  // namespace qd
