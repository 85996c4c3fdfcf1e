#include "core/process_windows.h"

#include "core/module_state.h"
#include "qdwin/types.h"
#include "qdwin/windows.h"
#include "edit/input_services.h"
#include "fields/field_services.h"
#include "layout/formatting_ic_cache.h"
#include "render/paint_control.h"

namespace qd {
namespace {

// What the last editor window releases, in this order.
void ReleaseSharedResources() {
  // The modeless symbol dialog does not exist yet.
  DeleteSharedDrawingObject();
  DestroyFindDialogs();
  CloseFormFieldPopup();
  DestroyCommentPopup();
  DeleteSharedDC();
}

}  // namespace

uint32_t EditorWindowCount() { return GetModuleState().window_count; }

void InitCommonControlClasses() {
  // Tabs and up-down controls for the dialogs, the date classes for the date-field pop-up.
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_DATE_CLASSES};
  (void)InitCommonControlsEx(&classes);
}

void PrepareFirstWindow() {
  if (GetModuleState().window_count == 0) InitCommonControlClasses();
}

void CountCreatedWindow() { ++GetModuleState().window_count; }

void CountDestroyedWindow() {
  ModuleState& state = GetModuleState();
  if (state.window_count == 0) return;
  if (--state.window_count == 0) ReleaseSharedResources();
}

}  // namespace qd

// For tests of the loaded module: its own count, read through GetProcAddress.
QD_EXPORT UINT QDTestCountEditorWindows(void) { return qd::EditorWindowCount(); }
