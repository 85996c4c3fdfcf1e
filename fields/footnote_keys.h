// Keys and typing next to a footnote reference: Backspace and Delete select the reference
// as a whole first, text that goes in right behind it takes the default character format,
// and an emptied reference run goes.
#pragma once

namespace qd {

struct CEditorInstance;
struct CTextBlock;

constexpr int kFootnoteKeyBackspace = 8;
constexpr int kFootnoteKeyDelete = 34;

// Whether the window's document holds footnotes.
bool HasFootnotes(const CEditorInstance* instance);

// With footnotes and no selection: Backspace at a reference's end puts the caret at its
// start, Delete at its start puts the caret at its end, the anchor staying. Whether a
// selection exists now.
bool ExpandCaretOverFootnoteRef(CEditorInstance* instance, int key);

// When the run at the block offset is a reference: with mode 1 the offset first goes to the
// reference's end; at the reference's end, or at the block's start once moved in front of
// the reference, an empty run of the default character style is set there (empty runs then
// pending); inside it the offset moves in front of it. The offset to use.
int ResetFormatAfterFootnoteRef(CEditorInstance* instance, CTextBlock* block, int offset, int mode);

// Deletes the empty reference run at the caret, when its block has other runs. Whether it did.
bool RemoveEmptyFootnoteRefRun(CEditorInstance* instance);

}  // namespace qd
