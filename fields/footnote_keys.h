// Backspace and Delete next to a footnote reference: the first press selects the reference
// as a whole, the second removes it with its footnote.
#pragma once

namespace qd {

struct CEditorInstance;

constexpr int kFootnoteKeyBackspace = 8;
constexpr int kFootnoteKeyDelete = 34;

// With footnotes and no selection: Backspace at a reference's end puts the caret at its
// start, Delete at its start puts the caret at its end, the anchor staying. Whether a
// selection exists now.
bool ExpandCaretOverFootnoteRef(CEditorInstance* instance, int key);

}  // namespace qd
