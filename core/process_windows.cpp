#include "core/process_windows.h"

#include "core/module_state.h"
#include "qdwin/types.h"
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

void InitCommonControlClasses() {}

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
