/*
 * Moves the owner of a find or replace record to another window, then has the old and the new
 * owner redraw their selection. A given record is moved whatever its owner was; without one, both
 * process-wide records are looked at and their answers are combined. The owner is stored before
 * either window is refreshed, so code that runs during a refresh already finds the new one.
 */
#include "edit/find_target.h"

#include <initializer_list>

#include "core/hosted_mode.h"
#include "core/instance_access.h"
#include "edit/selection_bits.h"
#include "edit/selection_ends.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr UINT kMessageShowSelection = 2348;

int Retarget(HWND window, CEditorInstance* instance, FindDialogRecord* record) {
  HWND old = record->fr.owner;
  if (old == window) return 0;
  record->fr.owner = window;
  // The old owner may be closed or belong to another program, hence the check; its instance is not
  // known here, so null is passed.
  if (old != nullptr && old != window && IsEditorWindow(old)) RefreshFindHighlight(old, nullptr);
  RefreshFindHighlight(window, instance);
  return 1;
}

}  // namespace

int SetFindTargetWindow(HWND window, CEditorInstance* instance, FindDialogRecord* record) {
  if (record != nullptr) return Retarget(window, instance, record);
  int changed = 0;
  for (FindDialogKind kind : {FindDialogKind::kFind, FindDialogKind::kReplace}) {
    FindDialogRecord* held = GetFindRecord(kind);
    // Only an open dialog follows the focus.
    if (held != nullptr && held->fr.owner != nullptr) changed |= Retarget(window, instance, held);
  }
  return changed;
}

void RefreshFindHighlight(HWND window, const CEditorInstance* instance) {
  if (instance == nullptr) {
    LockedInstance own(window);
    // The lock is held until the nested call returns, and that call gets a non-null instance, so
    // it goes no deeper.
    if (own) RefreshFindHighlight(window, own.get());
    return;
  }
  if (instance->style_options & selection_bits::kStyleAlwaysShowSelection) return;
  if (IsFocusedWindow(window, instance)) return;
  const LPARAM active = IsSelectionShownActive(window, instance) ? 1 : 0;
  (void)SendMessageW(window, kMessageShowSelection, 0, active);
}

}  // namespace qd
