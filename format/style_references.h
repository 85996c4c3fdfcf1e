// The style references of the text: runs and paragraph entries point at style nodes.
//
// Before a deleted style is freed every reference to it moves to its nearest living
// ancestor, so no run or paragraph ever points at a freed node. Formats are not touched.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct StyleNode;

// Points each run and paragraph whose style is marked deleted at its base style.
void UpdateStyleReferences(HWND window, CEditorInstance* instance);
// Points every run and paragraph at the paragraph root.
void ResetStyleReferences(CEditorInstance* instance);
// Points every run and paragraph that names from at to.
void RepointStyleReferences(CEditorInstance* instance, const StyleNode* from, StyleNode* to);

}  // namespace qd
