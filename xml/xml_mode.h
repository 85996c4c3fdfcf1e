// What the message road and window lifetime ask of the XML editing mode: whether a DOM
// document is bound, the message filter, and closing the binding.
#pragma once

#include <string>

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
// Whether a user edit of the selection stays inside one element's text (always true outside
// XML mode): a deletion across a paragraph mark would break the mirror of the DOM.
bool IsXmlSelectionEditable(const CEditorInstance* instance);
// Text inserted into an element (pasted, replaced) stays one text node: paragraph marks
// (a CR LF pair counting as one) and the characters XML cannot hold become spaces.
std::u16string FlattenForXmlElement(const WCHAR* text);
// Drops from typed text the characters XML cannot hold (line, page and column breaks, the
// optional hyphen) while XML mode is active; the new length.
int DropXmlForbiddenCharacters(const CEditorInstance* instance, WCHAR* text, int length);

}  // namespace qd
