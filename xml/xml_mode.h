// What the message road and window lifetime ask of the XML editing mode: whether a DOM
// document is bound, the message filter, and closing the binding.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Whether a DOM document is bound to the window.
bool IsXmlDocumentBound(const CEditorInstance* instance);
// Nonzero when the mode dealt with the message: refused (0xB880 reported) or turned into a
// change of the style of the element at the caret; *result holds the answer.
int FilterXmlModeMessage(HWND window, CEditorInstance* instance, UINT message, WPARAM wparam, LPARAM lparam,
                         LRESULT* result);
// Releases the fragment and the DOM document; unless keep is set also the file name, the
// parse error and the state. Every block's entry array is emptied either way.
void CloseXmlDocument(CEditorInstance* instance, bool keep);

}  // namespace qd
