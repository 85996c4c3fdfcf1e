// The life of a CEditorInstance: filled at WM_CREATE (InitInstance), emptied at WM_DESTROY
// (DestroyInstance). OnCreateDestroy is the handler of both messages on the message road.
//
// After a failed InitInstance the instance owns nothing (what was made is freed again), so the
// window procedure frees the block itself. DestroyInstance frees what exists and nothing
// else, and leaves the record zero except the nesting depth, which the road still uses.
#pragma once

#include "core/editor_instance.h"
#include "core/errors.h"

struct tagCREATESTRUCTW;

namespace qd {

[[nodiscard]] ErrorCode InitInstance(HWND window, CEditorInstance* instance, const tagCREATESTRUCTW* create);
[[nodiscard]] ErrorCode DestroyInstance(HWND window, CEditorInstance* instance);
// Sets range, page, position and track position of one scroll bar to 0.
void ResetScrollBar(HWND window, int bar, BOOL redraw);
// Whether the window may serve as a source: an editor window whose slot 0 holds an instance.
bool IsSourceEditorWindow(HWND window);

}  // namespace qd
