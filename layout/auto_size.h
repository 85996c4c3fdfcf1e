// Windows that size themselves to their content: growing a window whose text did not fit,
// and shrinking one whose fit bits ask it to follow its content.
//
// A host that sizes the window itself (auto-size bit 0x2000) is told the size through
// QDN_AUTOSIZEWIDTH and QDN_AUTOSIZEHEIGHT (-1 for 0xFFFF pixels or more) instead.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct LayoutPass;

void AutoSizeToContent(HWND window, HDC dc, CEditorInstance* instance, const LayoutPass& pass);
void ShrinkToContent(HWND window, HDC dc, CEditorInstance* instance);

}  // namespace qd
