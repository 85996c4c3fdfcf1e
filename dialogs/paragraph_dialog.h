// The paragraph dialog: two pages of the tabbed host over a copy of the caller's 128-byte
// paragraph record. Page 1 (template 16) edits alignment, structure level, line spacing,
// direction, indents and distances; page 2 (template 17) the frame and the page breaks.
// Modal, OpenDialog copies the record back on OK; hosted, the host sends it to its owner
// with QDM_SETPARAFORMAT.
#pragma once

#include "dialogs/tabbed_dialog.h"
#include "format/paragraph_attributes.h"
#include "qdwin/windows.h"

namespace qd {

// The pages' data block: the record first.
struct ParagraphPageData {
  ParagraphAttributes record;
};

// Controls of page 1.
enum ParagraphPage1Control : int {
  kParaAlignment = 11,
  kParaSpacingList = 12,
  kParaSpecialList = 13,
  kParaLevelList = 14,
  kParaSpacingAmount = 21,
  kParaBeforeText = 22,
  kParaAfterText = 23,
  kParaSpecialAmount = 24,
  kParaSpaceBefore = 25,
  kParaSpaceAfter = 26,
  kParaLeftToRight = 31,
  kParaRightToLeft = 32,
  kParaSpacingUpDown = 41,
  kParaSpacingLabel = 71,
};

LRESULT OpenParagraphDialog(CEditorInstance* instance, ParagraphAttributes* values, int32_t unit);

INT_PTR CALLBACK ParagraphTab1Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qd
