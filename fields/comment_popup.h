// The comment pop-up: one small editor window in the whole process, shown above the commented
// text, in which the user types a new comment, a reply or a change to a comment. It commits
// when it loses the focus: a new text adds a comment, a changed one changes it, an emptied
// one removes the comment with its replies.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct RangeFieldList;

constexpr uint16_t kCommentReply = 0x200;

// 1 when the pop-up is open; else 0 with *status set (0 when it was simply not opened).
int OpenCommentPopup(HWND owner, CEditorInstance* instance, RangeFieldList* list, uint16_t id, uint16_t flags,
                     const int32_t* range, ErrorCode* status);
// Applies the pop-up's text to the owner's comments and closes the pop-up after the message.
void CommitCommentPopup();
// Whether the window is the open pop-up.
bool IsCommentPopup(HWND window);
// The owner goes: the pop-up closes without committing.
void DropCommentPopupOf(HWND owner);
void DestroyOpenCommentPopup();
HWND OpenCommentPopupWindow();
// In hosted display, after the window painted the rectangle (client pixels; null: the client
// area) into the device context for the host: the pop-up, when it is the window's child and
// meets the rectangle, is drawn into the same device context.
void PaintCommentPopup(HWND window, const CEditorInstance* instance, HDC dc, const RECT* painted);
// The pop-up when the screen point lies in its window rectangle and it is the window's child
// (or the window itself); else null.
HWND CommentPopupFromPoint(HWND window, POINT screen);
// The owner's handling of the pop-up's notices in hosted display: its update area joins the
// owner's, and the host hears that the nested window moved. Always 0.
LRESULT OnCommentPopupNotify(HWND owner, CEditorInstance* instance, HWND child, UINT code);
// Moves the pop-up with the owner's scroll position and zoom.
void MoveCommentPopup(const CEditorInstance* instance);
// The same when the window is the pop-up's owner.
void MoveCommentPopupOf(HWND owner, const CEditorInstance* instance);

}  // namespace qd
