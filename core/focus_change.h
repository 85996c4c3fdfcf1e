// A focus change of an editor window (real or emulated): the caret, text-frame activity, the
// focus notifications and the selection highlight follow the focus.
//
// Behaviour bit 0x100 marks a focus the road redirects between a window and its nested
// windows; such a change sends no QDN_SETFOCUS or QDN_KILLFOCUS.
#pragma once

#include "core/editor_instance.h"

namespace qd {

constexpr UINT kTextFrameControlId = 32775;
constexpr UINT kFirstHeaderFooterControlId = 32778;
constexpr UINT kLastHeaderFooterControlId = 32783;
constexpr UINT kCommentPopupControlId = 32791;
constexpr UINT kFootnoteEditorControlId = 32793;
constexpr uint32_t kBehaviourFocusRedirected = 0x100;
constexpr uint32_t kBehaviourInactiveTextFrame = 0x20000;

bool IsHeaderFooterControlId(int id);
// other: the window that lost (gained) or receives (lost) the focus. Answers 0.
LRESULT HandleFocusChange(HWND window, CEditorInstance* instance, bool gained, HWND other);

}  // namespace qd
