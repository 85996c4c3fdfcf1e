// One button of a find or replace dialog (or a request standing in for one): find next,
// replace and find on, or replace all, with the messages a user sees when nothing more is
// found unless the record asks for none.
#pragma once

#include "core/editor_instance.h"
#include "edit/find_dialog_record.h"

namespace qd {

void ProcessFindEvent(HWND window, CEditorInstance* instance, FindDialogRecord* record);

}  // namespace qd
