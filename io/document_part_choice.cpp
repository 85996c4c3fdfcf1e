/*
 * Walks a list of zero-terminated names that an empty name closes, and lets the user pick one of
 * them in a dialog.
 */
#include "io/document_part_choice.h"

#include "core/editor_instance.h"
#include "core/focus_change.h"
#include "qdwin/windows.h"

namespace qd {

int CountNameList(const WCHAR* names) {
  int count = 0;
  for (const WCHAR* at = names; at != nullptr && *at != 0; ++count) {
    while (*at != 0) ++at;
    ++at;
  }
  return count;
}

const WCHAR* GetNameListEntry(const WCHAR* names, int index) {
  const WCHAR* at = names;
  // An index past the end stops on the closing empty name: with A and B listed, index 5 gives the
  // empty string after B.
  for (int i = 0; at != nullptr && *at != 0 && i < index; ++i) {
    while (*at != 0) ++at;
    ++at;
  }
  return at;
}

int ChooseDocumentPart(HWND window, CEditorInstance* instance, const WCHAR* names) {
  HWND focus = GetFocus();
  instance->behaviour_options |= kBehaviourFocusRedirected;
  DocumentPartDialogValues values{};
  FillDialogHeader(window, instance, false, 0, &values.header);
  values.names = names;
  values.selected = 0;
  const LRESULT answer = OpenDialog(instance, QDDLG_DOCPARTSELECTION, 0, &values);
  instance->behaviour_options &= ~kBehaviourFocusRedirected;
  if (focus != nullptr && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  // An index outside the list counts as no choice, like a cancel.
  if (answer != kDialogConfirmed || values.selected >= CountNameList(names)) return 0;
  return values.selected;
}

}  // namespace qd
