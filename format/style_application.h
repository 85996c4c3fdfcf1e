// Keeping runs and paragraphs in step with their styles.
//
// Runs and paragraph entries store their formats themselves and point at a style; a null
// style counts as the paragraph root. MergeStyleIntoRun decides per attribute whether a run
// takes the style's value or keeps its own (direct formatting); the paragraph part goes
// through the paragraph-format pool, never by editing an interned format. A style change
// ends with every run and paragraph that uses it brought up to date, in this window and in
// the child editors that share its sheet.
#pragma once

#include "core/errors.h"
#include "format/style_sheet.h"
#include "store/char_run.h"

namespace qd {

struct CTextBlock;
struct ParagraphEntry;

// No values are given for these two; they sit beside the fault code without meeting any other.
inline constexpr ErrorCode kApplyStyleNoDc = 0x33F1;
inline constexpr ErrorCode kApplyStyleBadParagraph = 0x33F2;
inline constexpr ErrorCode kApplyStyleFault = 0x3300;

// True when any byte of the run changed; a run whose font id is unknown stays as it is.
bool MergeStyleIntoRun(CharRun* run, const StyleFormat& old_format, const StyleFormat& new_format, uint16_t device,
                       bool force, const StyleFormat& base_format);
// The style of the paragraph that holds the 1-based position; the paragraph root reachable
// from fallback when the entry names none.
StyleNode* ParagraphStyleAt(const CTextBlock* block, uint32_t position, StyleNode* fallback);
// The paragraph root of the tree the style belongs to; null for the character root's tree.
StyleNode* ParagraphRootOf(StyleNode* style);

// Applies the style to the selection (paragraph 0) or to the document-wide paragraph number:
// 1 applied, 0 not (*error says why; 0 without an error when the selection may not be
// formatted). The selection is the same afterwards when a paragraph number was given.
int ApplyStyle(HWND window, CEditorInstance* instance, StyleNode* style, int32_t paragraph, ErrorCode* error);
// The paragraph part of applying a paragraph style: every selected paragraph points at the
// style and takes its paragraph format, keeping what was set on it directly. Error in the
// high word; 2 when a format changed, else 1.
uint32_t ApplyParagraphStyle(CEditorInstance* instance, StyleNode* style);
// The store's paragraph split calls this for the paragraph that a mark typed at the end of
// a paragraph opens: it takes the following style of its style, if any. False when there is
// none or it could not be taken (the entry is then unchanged).
bool TakeFollowingStyle(ParagraphEntry* entry);
// Brings runs whose paragraph style differs from their paragraph's up to it (one block, or
// the whole document for null); the code of a failed run split, else 0.
[[nodiscard]] ErrorCode ReapplyStyles(CEditorInstance* instance, CTextBlock* block);
// Brings every run and paragraph that uses a modified style (or sits in a paragraph whose
// style was modified) up to date; runs before the change is committed, while backups still
// exist. 0 or the error of interning a paragraph format.
[[nodiscard]] ErrorCode ReapplyModifiedStyles(HWND window, CEditorInstance* instance, StyleSheet* sheet);

}  // namespace qd
