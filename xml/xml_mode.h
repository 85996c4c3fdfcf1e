// What the message road and window lifetime ask of the XML editing mode.
//
// Least form: no DOM document can be bound yet, so the filter refuses nothing.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Whether a DOM document is bound to the window.
bool IsXmlDocumentBound(const CEditorInstance* instance);
// Nonzero when the mode refuses the message (the error is reported there, *result set).
int FilterXmlModeMessage(HWND window, CEditorInstance* instance, UINT message, WPARAM wparam, LPARAM lparam,
                         LRESULT* result);
void CloseXmlDocument(CEditorInstance* instance, bool keep);

}  // namespace qd
